#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "x_relay.h"

namespace {

constexpr uint8_t kKeycodeA = 38;
constexpr uint8_t kKeycodeB = 56;

// Sets a key's symbols to what they already are; the server still tells
// every client that the keyboard mapping changed (MappingNotify).
void rewrite_keyboard_mapping(bench::XClient& x) {
    xcb_connection_t* connection = x.connection();
    xcb_keycode_t keycode = xcb_get_setup(connection)->max_keycode;
    bench::XReply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, keycode, 1),
                                       nullptr),
        &std::free);
    ASSERT_TRUE(mapping);
    xcb_change_keyboard_mapping(connection, 1, keycode, mapping->keysyms_per_keycode,
                                xcb_get_keyboard_mapping_keysyms(mapping.get()));
    x.sync();
}

class Eventprobe : public testing::Test {
protected:
    void SetUp() override {
        x.warm_up();
        probe.emplace(bench::program_path("eventprobe"), bench::Environment::for_display(server));
        window = x.wait_for_window_of(probe->pid());
    }

    void type_into_window(std::initializer_list<uint8_t> keycodes) {
        xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window,
                            XCB_CURRENT_TIME);
        for (uint8_t keycode : keycodes)
            x.key(keycode);
    }

    bench::XServer server;
    bench::XClient x{server};
    std::optional<bench::Program> probe;
    xcb_window_t window = XCB_NONE;
};

// A second client of the server that watches what the probe's window is
// sent and puts windows of its own over it.
class Onlooker {
public:
    explicit Onlooker(const bench::XServer& server)
        : FConnection(xcb_connect(server.display().c_str(), nullptr), &xcb_disconnect) {
        EXPECT_FALSE(xcb_connection_has_error(FConnection.get()));
        FScreen = xcb_setup_roots_iterator(xcb_get_setup(FConnection.get())).data;
    }

    xcb_window_t map_window(int x, int y, int width, int height) {
        xcb_window_t id = xcb_generate_id(FConnection.get());
        const uint32_t values[] = {FScreen->white_pixel, 1};
        xcb_create_window(FConnection.get(), XCB_COPY_FROM_PARENT, id, FScreen->root, x, y,
                          width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(FConnection.get(), id);
        sync();
        return id;
    }

    // Unmaps `cover` and counts the Expose events that `watched` gets for
    // it, up to the one that says no more follow.
    int exposures_when_unmapping(xcb_window_t cover, xcb_window_t watched) {
        const uint32_t exposure = XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(FConnection.get(), watched, XCB_CW_EVENT_MASK, &exposure);
        xcb_unmap_window(FConnection.get(), cover);
        xcb_flush(FConnection.get());
        int exposures = 0;
        for (;;) {
            bench::XReply<xcb_generic_event_t> event(xcb_wait_for_event(FConnection.get()),
                                                     &std::free);
            if (!event)
                return exposures;
            if ((event->response_type & 0x7F) != XCB_EXPOSE)
                continue;
            auto* expose = reinterpret_cast<xcb_expose_event_t*>(event.get());
            if (expose->window != watched)
                continue;
            ++exposures;
            if (expose->count == 0)
                return exposures;
        }
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(FConnection.get(),
                                            xcb_get_input_focus(FConnection.get()), nullptr));
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> FConnection;
    xcb_screen_t* FScreen = nullptr;
};

TEST_F(Eventprobe, PrintsOneLinePerExposeKeyPressAndOtherEvent) {
    ASSERT_TRUE(probe->wait_for_line("Expose event received"));
    bench::Geometry geometry = x.geometry(window);
    EXPECT_EQ((std::array{geometry.x, geometry.y, geometry.width, geometry.height, geometry.border}),
              (std::array{0, 0, 400, 300, 1}));
    EXPECT_EQ(x.get_image(window).count(0x000000), 400 * 300);

    type_into_window({kKeycodeA, kKeycodeB});
    ASSERT_TRUE(probe->wait_for_line("Key press event received"));
    ASSERT_TRUE(probe->wait_for_line("Key press event received"));
    EXPECT_TRUE(probe->running());

    const std::vector<std::function<void()>> other_events = {
        [&] { x.send_delete_window(window); },    // ClientMessage, sent to the creator
        [&] { rewrite_keyboard_mapping(x); },     // MappingNotify, sent to everyone
    };
    for (const auto& provoke : other_events) {
        provoke();
        ASSERT_TRUE(probe->wait_for_line("Unknown event received"));
    }

    EXPECT_TRUE(probe->running());
    EXPECT_EQ(probe->stdout_lines(),
              (std::vector<std::string>{"Expose event received", "Key press event received",
                                        "Key press event received", "Unknown event received",
                                        "Unknown event received"}));
}

TEST_F(Eventprobe, PrintsALineForEveryExposeOfOneUncovering) {
    ASSERT_TRUE(probe->wait_for_line("Expose event received"));

    // Taking away a cover from around a pin that stays leaves a frame to
    // repaint, which the server sends as several rectangles.
    Onlooker onlooker(server);
    xcb_window_t cover = onlooker.map_window(100, 100, 200, 100);
    onlooker.map_window(150, 130, 50, 40);
    int exposures = onlooker.exposures_when_unmapping(cover, window);
    EXPECT_GT(exposures, 1);

    // The key press line comes after every Expose line of the uncovering.
    type_into_window({kKeycodeA});
    ASSERT_TRUE(probe->wait_for_line("Key press event received"));
    std::vector<std::string> expected(1 + exposures, "Expose event received");
    expected.push_back("Key press event received");
    EXPECT_EQ(probe->stdout_lines(), expected);
}

TEST_F(Eventprobe, LosingTheConnectionEndsItWithExitCode0) {
    ASSERT_TRUE(probe->wait_for_line("Expose event received"));
    x.kill_client(window);

    ASSERT_TRUE(probe->wait_for_line("Error: Unable to get event"));
    EXPECT_EQ(probe->wait_exit(), 0);
    EXPECT_EQ(probe->stdout_lines().back(), "Error: Unable to get event");
    EXPECT_EQ(probe->stderr_text(), "");
}

// A launcher that closes standard output leaves descriptor 1 free. A relay
// keeps what the probe sends on its connection: after a burst of key
// presses, whose lines went to /dev/null, that is still only the requests
// of its start, and its window is still there and viewable.
TEST(EventprobeWithItsOutputClosed, WritesNothingIntoItsConnection) {
    constexpr std::size_t kPresses = 40;
    constexpr std::size_t kKeyLineBytes = sizeof "Key press event received\n" - 1;
    bench::XServer server;
    bench::XClient x(server);
    x.warm_up();
    probes_test::XRelay relay(server, {});
    bench::Program probe(bench::program_path("eventprobe"), relay.environment(),
                         bench::Program::Options::with_output_closed());
    // The server takes the relay, inside this test's process, for the
    // probe's client.
    xcb_window_t window = x.wait_for_window_of(::getpid());

    const std::size_t written_before = probe.bytes_written();
    xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    x.grab_server();
    for (std::size_t i = 0; i < kPresses; ++i)
        x.key(kKeycodeA);
    x.ungrab_server();
    // A line per press written, wherever it went. The Expose line, should
    // it come in between, is shorter than one of them.
    ASSERT_TRUE(x.wait_until(
        [&] { return probe.bytes_written() >= written_before + kPresses * kKeyLineBytes; }))
        << probe.bytes_written() - written_before << " bytes written";

    EXPECT_TRUE(probe.running());
    const probes_test::XRelay::ClientTraffic traffic = relay.client_traffic();
    EXPECT_EQ(traffic.opcodes, (std::vector<uint8_t>{XCB_CREATE_WINDOW, XCB_MAP_WINDOW}));
    EXPECT_EQ(traffic.unfinished_bytes, 0u);
    EXPECT_TRUE(x.wait_viewable(window));
    EXPECT_EQ(probe.stderr_text(), "");
}

// A relay spoils the window's MapWindow, so the real server answers it
// with an error, which reaches the loop as an event of code 0.
TEST(EventprobeRefused, AnXErrorIsAnUnknownEventAndTheLoopGoesOn) {
    bench::XServer server;
    probes_test::XRelay relay(server, probes_test::XRelay::Faults::spoiling({{XCB_MAP_WINDOW, 1}}));
    bench::Program probe(bench::program_path("eventprobe"), relay.environment());

    ASSERT_TRUE(probe.wait_for_line("Unknown event received"));
    EXPECT_TRUE(probe.running());
    EXPECT_EQ(probe.stdout_lines(), std::vector<std::string>{"Unknown event received"});
}

}  // namespace
