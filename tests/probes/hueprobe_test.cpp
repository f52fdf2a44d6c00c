#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bench.h"

namespace {

constexpr uint8_t kKeycodeA = 38;

class Hueprobe : public testing::Test {
protected:
    void SetUp() override {
        x.warm_up();
        probe.emplace(bench::program_path("hueprobe"), bench::Environment::for_display(server));
        window = x.wait_for_window_of(probe->pid());
        ASSERT_TRUE(probe->wait_for_line("Waiting for events..."));
    }

    // The id that the program reported for its colormap.
    xcb_colormap_t reported_colormap() {
        const std::string prefix = "Colormap created: ";
        std::string line = probe->stdout_lines().at(0);
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        return static_cast<xcb_colormap_t>(std::stoul(line.substr(prefix.size())));
    }

    bench::XServer server;
    bench::XClient x{server};
    std::optional<bench::Program> probe;
    xcb_window_t window = XCB_NONE;
};

TEST_F(Hueprobe, AllocatesTheFiveColoursInItsOwnColormap) {
    // The window's first Expose may already have followed these lines.
    std::vector<std::string> lines = probe->stdout_lines();
    ASSERT_GE(lines.size(), 8u);
    lines.resize(8);
    xcb_colormap_t colormap = reported_colormap();
    EXPECT_NE(colormap, x.screen()->default_colormap);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{
                  "Screen root visual: " + std::to_string(x.screen()->root_visual),
                  "Black color allocated: Pixel=0", "White color allocated: Pixel=16777215",
                  "Red color allocated: Pixel=16711680", "Green color allocated: Pixel=65280",
                  "Blue color allocated: Pixel=255", "Waiting for events..."}));

    // The colormap exists on the server, and there the printed pixels stand
    // for the colours asked for.
    const uint32_t pixels[] = {0, 16777215, 16711680, 65280, 255};
    const uint16_t expected[][3] = {
        {0, 0, 0}, {65535, 65535, 65535}, {65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}};
    xcb_connection_t* connection = x.connection();
    bench::XReply<xcb_query_colors_reply_t> colours(
        xcb_query_colors_reply(connection, xcb_query_colors(connection, colormap, 5, pixels),
                               nullptr),
        &std::free);
    ASSERT_TRUE(colours);
    ASSERT_EQ(xcb_query_colors_colors_length(colours.get()), 5);
    const xcb_rgb_t* rgb = xcb_query_colors_colors(colours.get());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rgb[i].red, expected[i][0]) << "pixel " << pixels[i];
        EXPECT_EQ(rgb[i].green, expected[i][1]) << "pixel " << pixels[i];
        EXPECT_EQ(rgb[i].blue, expected[i][2]) << "pixel " << pixels[i];
    }
}

TEST_F(Hueprobe, PrintsEveryEventCodeUntilTheConnectionIsLost) {
    ASSERT_TRUE(probe->wait_for_line("Received event: 12"));
    bench::Geometry geometry = x.geometry(window);
    EXPECT_EQ((std::array{geometry.x, geometry.y, geometry.width, geometry.height, geometry.border}),
              (std::array{100, 100, 400, 300, 1}));
    EXPECT_EQ(x.get_image(window).count(0xFFFFFF), 400 * 300) << "draws nothing on white";

    xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    x.key(kKeycodeA);
    ASSERT_TRUE(probe->wait_for_line("Received event: 2"));
    x.key(kKeycodeA);
    ASSERT_TRUE(probe->wait_for_line("Received event: 2"));

    // A sent event arrives with the top bit of its code set; the line
    // carries the code without it.
    x.send_delete_window(window);
    ASSERT_TRUE(probe->wait_for_line("Received event: 33"));
    EXPECT_TRUE(probe->running());

    std::size_t lines_before = probe->stdout_lines().size();
    x.kill_client(window);
    EXPECT_EQ(probe->wait_exit(), 0);
    EXPECT_EQ(probe->stdout_lines().size(), lines_before);
    EXPECT_EQ(probe->stderr_text(), "");
}

}  // namespace
