#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench.h"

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

    bench::XServer server;
    bench::XClient x{server};
    std::optional<bench::Program> probe;
    xcb_window_t window = XCB_NONE;
};

TEST_F(Eventprobe, PrintsOneLinePerExposeKeyPressAndOtherEvent) {
    ASSERT_TRUE(probe->wait_for_line("Expose event received"));
    bench::Geometry geometry = x.geometry(window);
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 300);
    EXPECT_EQ(geometry.border, 1);
    EXPECT_EQ(x.get_image(window).count(0x000000), 400 * 300);

    xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    x.key(kKeycodeA);
    x.key(kKeycodeB);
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

TEST_F(Eventprobe, LosingTheConnectionEndsItWithExitCode0) {
    ASSERT_TRUE(probe->wait_for_line("Expose event received"));
    x.kill_client(window);

    ASSERT_TRUE(probe->wait_for_line("Error: Unable to get event"));
    EXPECT_EQ(probe->wait_exit(), 0);
    EXPECT_EQ(probe->stdout_lines().back(), "Error: Unable to get event");
    EXPECT_EQ(probe->stderr_text(), "");
}

}  // namespace
