/*
 * Runs the probe client under a window manager on the bench's private server and checks what a
 * managed client sees. Its window is reparented into a frame and found by pid and by name, and
 * clicks, drags and keys arrive. Closes from wmctrl are delivered as WM_DELETE_WINDOW, and a
 * killed client leaves the manager running.
 */
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "bench.h"
#include "probe_fixture.h"

using namespace std::chrono_literals;

class ManagedBench : public ProbeOnServer {
protected:
    // Derived members are built after the base's server and client, so the manager starts on the
    // constructed server before any test calls start_probe.
    bench::WindowManager wm{server};
};

TEST_F(ManagedBench, FindsTheClientInsideItsFrame) {
    start_probe();
    EXPECT_EQ(window, reported_top);
    xcb_window_t frame = x.parent(window);
    EXPECT_NE(frame, x.root());
    EXPECT_EQ(x.geometry(window).width, 220);
    // The client's own origin is where the frame puts it, not where it
    // asked to be.
    bench::Point client = x.absolute_position(window);
    bench::Point outer = x.absolute_position(frame);
    EXPECT_GE(client.x, outer.x);
    EXPECT_GT(client.y, outer.y);   // below the title bar
    EXPECT_EQ(x.wait_for_window_named("bench probe"), window);
    EXPECT_EQ(wm.wmctrl("-m").find("Name: Openbox"), 0u);
}

TEST_F(ManagedBench, InputLandsInTheManagedWindow) {
    start_probe();
    x.click(window, 20, 30);
    EXPECT_TRUE(probe->wait_for_line("press 1 20 30 top"));
    EXPECT_TRUE(probe->wait_for_line("release 1 20 30 top"));
    x.drag(reported_child, {5, 5}, {45, 25}, 2);
    EXPECT_TRUE(probe->wait_for_line("press 1 5 5 child"));
    EXPECT_TRUE(probe->wait_for_line("release 1 45 25 child"));
    ASSERT_TRUE(x.wait_for_focus(window));
    x.key(9);
    EXPECT_TRUE(probe->wait_for_line("key 9"));
}

TEST_F(ManagedBench, CloseThroughWmctrlArrivesAsDeleteWindow) {
    start_probe();
    char id[32];
    // wmctrl -i takes the window id in hex; the loop closes once by title and once by id.
    snprintf(id, sizeof id, "0x%08x", window);
    for (const std::string& arguments : {std::string("-c 'bench probe'"), std::string("-i -c ") + id}) {
        wm.wmctrl(arguments);
        EXPECT_TRUE(probe->wait_for_line("client-message WM_PROTOCOLS WM_DELETE_WINDOW")) << arguments;
    }
}

TEST_F(ManagedBench, DroppingTheClientLeavesTheWindowManager) {
    start_probe();
    x.kill_client(window);
    EXPECT_TRUE(probe->wait_for_line("connection lost"));
    EXPECT_TRUE(wm.running());
    EXPECT_TRUE(x.wait_until([&] { return !x.exists(window); }));
}
