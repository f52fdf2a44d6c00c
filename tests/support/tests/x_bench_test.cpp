/*
 * Checks the bench's X helpers against a probe program that the ProbeOnServer fixture starts. Each
 * fixture test calls start_probe, drives the probe through the XClient x, and checks either the
 * lines the probe prints, via wait_for_line, or pixels read back with get_image. The probe's
 * window is 220 by 160, with an 80 by 60 child at (120, 20). The plain tests at the end build
 * their own servers to check wait_for_image and servers with different sizes and font paths.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>

#include "bench.h"
#include "probe_fixture.h"

using namespace std::chrono_literals;

using XBench = ProbeOnServer;

TEST_F(XBench, FindsTheProgramsWindowAndItsChild) {
    start_probe();
    EXPECT_EQ(window, reported_top);
    EXPECT_EQ(x.children(window), std::vector<xcb_window_t>{reported_child});
    EXPECT_EQ(x.parent(window), x.root());
    EXPECT_EQ(x.name(window), "bench probe");
    EXPECT_EQ(x.wait_for_window_named("bench probe"), window);
    // A name that never appears makes the wait throw once the 50 ms have passed.
    EXPECT_THROW(x.wait_for_window_named("no such window", 50ms), std::runtime_error);
    bench::Geometry child = x.geometry(reported_child);
    EXPECT_EQ(child.x, 120);
    EXPECT_EQ(child.y, 20);
    EXPECT_EQ(child.width, 80);
    EXPECT_EQ(child.height, 60);
    bench::Point top = x.absolute_position(window);
    bench::Point inner = x.absolute_position(reported_child);
    // Geometry gives the child's outer corner while absolute_position gives inside corners, so
    // these agree at (120, 20) only while the child has no border.
    EXPECT_EQ(inner.x - top.x, 120);
    EXPECT_EQ(inner.y - top.y, 20);
}

TEST_F(XBench, ClicksLandWhereTheyAreSent) {
    start_probe();
    struct Case {
        int x, y;
        uint8_t button;
    };
    // The cases include both far corners of the window, (0, 0) and (219, 159), and buttons 1 to 5.
    for (Case c : {Case{20, 30, 1}, Case{0, 0, 3}, Case{219, 159, 2}, Case{5, 100, 4}, Case{7, 8, 5}}) {
        x.click(window, c.x, c.y, c.button);
        std::string where = std::to_string(c.button) + " " + std::to_string(c.x) + " " +
                            std::to_string(c.y) + " top";
        EXPECT_TRUE(probe->wait_for_line("press " + where)) << where;
        EXPECT_TRUE(probe->wait_for_line("release " + where)) << where;
    }
}

TEST_F(XBench, DragReachesChildInItsOwnCoordinates) {
    start_probe();
    // Four steps from (5, 5) to (45, 25) move by (10, 5) each, giving motions at (15, 10), (25,
    // 15), (35, 20) and (45, 25).
    x.drag(reported_child, {5, 5}, {45, 25}, 4);
    EXPECT_TRUE(probe->wait_for_line("press 1 5 5 child"));
    EXPECT_TRUE(probe->wait_for_line("motion 15 10 child"));
    EXPECT_TRUE(probe->wait_for_line("motion 45 25 child"));
    EXPECT_TRUE(probe->wait_for_line("release 1 45 25 child"));
}

TEST_F(XBench, KeyCodeNineArrives) {
    start_probe();
    x.move_pointer(window, 10, 10);
    x.key(9);
    EXPECT_TRUE(probe->wait_for_line("key 9"));
    x.key(9);
    EXPECT_TRUE(probe->wait_for_line("key 9"));
    for (const std::string& line : probe->stdout_lines())
        EXPECT_NE(line, "mapping-notify");
}

TEST_F(XBench, FirstFakeKeyWithoutWarmUpRemapsTheKeyboard) {
    start_probe({}, false);
    x.move_pointer(window, 10, 10);
    x.key(9);
    EXPECT_TRUE(probe->wait_for_line("key 9"));
    auto lines = probe->stdout_lines();
    // Here a mapping-notify is required, the case that XClient::warm_up heads off in the test
    // before.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "mapping-notify"), lines.end());
}

TEST_F(XBench, KnownColoursReadBack) {
    start_probe();
    bench::Image top = x.get_image(window);
    EXPECT_EQ(top.width(), 220);
    EXPECT_EQ(top.height(), 160);
    EXPECT_EQ(top.pixel(1, 1), kProbeTopColour);
    EXPECT_EQ(top.pixel(130, 30), kProbeChildColour);   // the child shows through
    EXPECT_EQ(x.get_image(reported_child, 79, 59, 1, 1).pixel(0, 0), kProbeChildColour);
    // Exactly 80 * 60 pixels of the child colour means the whole child shows and the colour
    // appears nowhere else.
    EXPECT_EQ(top.count(kProbeChildColour), 80 * 60);
}

TEST_F(XBench, ReferenceTextMatchesWhatTheClientDrew) {
    start_probe();
    // The probe draws "Bench 123" at (10, 130) in "fixed", white on its
    // background.
    bench::Image drawn = x.get_image(window, 0, 100, 120, 50);
    bench::ReferenceDrawing same(x, 120, 50, kProbeTextColour, kProbeTopColour, "fixed");
    same.poly_text_8(10, 30, "Bench 123");
    EXPECT_EQ(same.image().differences(drawn), 0);
    // Without this check, two blank regions would match as well.
    EXPECT_GT(drawn.count(kProbeTextColour), 20);

    // A one-letter change shows: the comparison is not blind.
    bench::ReferenceDrawing other(x, 120, 50, kProbeTextColour, kProbeTopColour, "fixed");
    other.poly_text_8(10, 30, "Bench 124");
    EXPECT_GT(other.image().differences(drawn), 0);
}

TEST_F(XBench, DroppedConnectionEndsTheClientsWait) {
    start_probe();
    x.kill_client(window);
    EXPECT_TRUE(probe->wait_for_line("connection lost"));
    EXPECT_EQ(probe->wait_exit(), 0);
    EXPECT_TRUE(server.running());
}

TEST_F(XBench, StoppedServerEndsTheClientsWait) {
    start_probe();
    // The fixture's own connection dies too; XClient ignores SIGPIPE, so its next request does not
    // end the test process.
    server.stop();
    EXPECT_FALSE(server.running());
    x.sync();   // the lost connection is no signal to the test
    EXPECT_TRUE(probe->wait_for_line("connection lost"));
    EXPECT_EQ(probe->wait_exit(), 0);
}

TEST_F(XBench, DeleteWindowArrivesAsAWindowManagerSendsIt) {
    start_probe({"--close-ends"});
    x.send_delete_window(window);
    EXPECT_TRUE(probe->wait_for_line("client-message WM_PROTOCOLS WM_DELETE_WINDOW"));
    EXPECT_EQ(probe->wait_exit(), 0);
}

// Another client's drawing that reaches the server only after the first
// read: the wait reads again until it shows, and a picture that never
// comes is handed back as it is.
TEST(XClientBench, WaitForImageReadsUntilTheDrawingShows) {
    bench::XServer server;
    bench::XClient x(server), painter(server);
    bench::ReferenceDrawing canvas(painter, 40, 20, 0xFF0000, 0xFFFFFF);
    painter.sync();
    canvas.fill_rectangle(5, 5, 10, 10);   // queued, not yet sent

    std::vector<int> red_seen;
    const bench::Image shown =
        x.wait_for_image(canvas.pixmap(), 0, 0, 40, 20, [&](const bench::Image& image) {
            red_seen.push_back(image.count(0xFF0000));
            // The painter is flushed only after a first read with no red, so the wait must read at
            // least twice.
            if (red_seen.size() == 1)
                xcb_flush(painter.connection());
            return image.count(0xFF0000) == 100;
        });
    ASSERT_GE(red_seen.size(), 2u);
    EXPECT_EQ(red_seen.front(), 0);
    EXPECT_EQ(shown.count(0xFF0000), 100);
    EXPECT_EQ(shown.pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(shown.pixel(4, 4), 0xFFFFFFu);
    // A zero time-out still reads once, since wait_until tests the condition before it looks at
    // the deadline.
    EXPECT_EQ(x.wait_for_image(canvas.pixmap(), 0, 0, shown, 0ms), shown);

    bench::ReferenceDrawing never(x, 40, 20, 0x0000FF, 0x0000FF);
    const bench::Image expected = never.image();
    const auto start = std::chrono::steady_clock::now();
    const bench::Image last = x.wait_for_image(canvas.pixmap(), 0, 0, expected, 100ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_EQ(last, shown);
    // All 800 pixels differ, since the canvas holds only red and white and the expected picture
    // only blue.
    EXPECT_EQ(last.differences(expected), 40 * 20);
}

TEST(XServerBench, ServersRunSideBySideOnTheirOwnDisplays) {
    bench::XServer first, second({640, 480, ""});
    EXPECT_NE(first.display(), second.display());
    bench::XClient x(second);
    EXPECT_EQ(x.screen()->width_in_pixels, 640);
    EXPECT_EQ(x.screen()->height_in_pixels, 480);
    EXPECT_EQ(x.screen()->root_depth, 24);
}

namespace {

// The error code of a checked OpenFont, 0 when the font opened.
int open_font(bench::XClient& x, const std::string& name) {
    // request_check waits for the checked OpenFont's outcome and returns the error or null; a font
    // that opened is closed again so only the code is kept.
    xcb_font_t font = xcb_generate_id(x.connection());
    bench::XReply<xcb_generic_error_t> error(
        xcb_request_check(x.connection(),
                          xcb_open_font_checked(x.connection(), font, static_cast<uint16_t>(name.size()),
                                                name.c_str())),
        &std::free);
    if (!error)
        xcb_close_font(x.connection(), font);
    return error ? error->error_code : 0;
}

}  // namespace

TEST(XServerBench, FontPathWithoutAnAliasRefusesJustThatFont) {
    bench::FontPathWithout fonts("9x15");
    bench::XServer lacking({1024, 768, fonts.path()});
    bench::XClient x(lacking);
    EXPECT_EQ(open_font(x, "9x15"), XCB_NAME);
    EXPECT_EQ(open_font(x, "fixed"), 0);
    EXPECT_EQ(open_font(x, "7x13"), 0);

    // A default server opens 9x15, so the refusal above comes from the reduced font path alone.
    bench::XServer complete;
    bench::XClient y(complete);
    EXPECT_EQ(open_font(y, "9x15"), 0);
}
