/*
 * Runs hueprobe as a process against a test X server and checks its output and its effects on that
 * server. opening_lines builds the lines it should print before its event loop, and colormap_in
 * reads the colormap id back from the first of them. Hueprobe starts the program directly and
 * finds its window by process id. HueprobeRefused starts it behind an XRelay that spoils chosen
 * requests, so the server refuses them, and then finds the window by its size. A last test starts
 * it through a relay that reports no screens.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"
#include "x_relay.h"

namespace {

// Keycode passed to every x.key call in this file.
constexpr uint8_t kKeycodeA = 38;

// The lines up to the event loop when every colour is granted on a 24-bit
// true-colour screen; `refused` names a colour whose line says it failed.
std::vector<std::string> opening_lines(const bench::XClient& x, xcb_colormap_t colormap,
                                       const std::string& refused = "") {
    // Two header lines, five colour lines and the waiting line: eight in all, the count the first
    // test keeps.
    std::vector<std::string> lines = {
        "Colormap created: " + std::to_string(colormap),
        "Screen root visual: " + std::to_string(x.screen()->root_visual)};
    const std::pair<std::string, uint32_t> colours[] = {
        {"Black", 0}, {"White", 16777215}, {"Red", 16711680}, {"Green", 65280}, {"Blue", 255}};
    for (const auto& [name, pixel] : colours) {
        // With the default empty refused, no name matches, so every colour gets its allocated
        // line.
        if (name == refused) {
            std::string lower = name;
            // Only the first letter is lowered, so "Red" gives "Failed to allocate red color".
            lower[0] = static_cast<char>(std::tolower(lower[0]));
            lines.push_back("Failed to allocate " + lower + " color");
        } else {
            lines.push_back(name + " color allocated: Pixel=" + std::to_string(pixel));
        }
    }
    lines.push_back("Waiting for events...");
    return lines;
}

xcb_colormap_t colormap_in(const std::string& line) {
    const std::string prefix = "Colormap created: ";
    // rfind at position 0 is a starts-with check; a failure still goes on to parse the text after
    // the prefix length.
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    // std::stoul throws if no number follows the prefix, and that fails the test.
    return static_cast<xcb_colormap_t>(std::stoul(line.substr(prefix.size())));
}

class Hueprobe : public testing::Test {
protected:
    void SetUp() override {
        // Warm-up comes before the probe starts; only after the waiting line is its opening output
        // complete.
        x.warm_up();
        probe.emplace(bench::program_path("hueprobe"), bench::Environment::for_display(server));
        window = x.wait_for_window_of(probe->pid());
        ASSERT_TRUE(probe->wait_for_line("Waiting for events..."));
    }

    // Declared in this order so the server is built before the client that connects to it, and
    // torn down after it.
    bench::XServer server;
    bench::XClient x{server};
    std::optional<bench::Program> probe;
    xcb_window_t window = XCB_NONE;
};

TEST_F(Hueprobe, AllocatesTheFiveColoursInItsOwnColormap) {
    // The window's first Expose may already have followed these lines.
    std::vector<std::string> lines = probe->stdout_lines();
    ASSERT_GE(lines.size(), 8u);
    // Expose lines may follow the eight opening lines, so the rest is cut off before comparing.
    lines.resize(8);
    xcb_colormap_t colormap = colormap_in(lines[0]);
    // The program must create its own colormap, not print the screen's default one.
    EXPECT_NE(colormap, x.screen()->default_colormap);
    EXPECT_EQ(lines, opening_lines(x, colormap));

    // The colormap exists on the server, and there the printed pixels stand
    // for the colours asked for.
    const uint32_t pixels[] = {0, 16777215, 16711680, 65280, 255};
    // Colour channels are 16-bit, so a full channel reads back as 65535.
    const uint16_t expected[][3] = {
        {0, 0, 0}, {65535, 65535, 65535}, {65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}};
    xcb_connection_t* connection = x.connection();
    bench::XReply<xcb_query_colors_reply_t> colours(
        xcb_query_colors_reply(connection, xcb_query_colors(connection, colormap, 5, pixels),
                               nullptr),
        &std::free);
    // The reply is null when the server answers with an error, for example an unknown colormap.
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
    // All 400 × 300 = 120000 pixels must still be white.
    EXPECT_EQ(x.get_image(window).count(0xFFFFFF), 400 * 300) << "draws nothing on white";

    // Focus moves to the window so the key events are delivered to it.
    xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    x.key(kKeycodeA);
    ASSERT_TRUE(probe->wait_for_line("Received event: 2"));
    x.key(kKeycodeA);
    ASSERT_TRUE(probe->wait_for_line("Received event: 2"));

    // A sent event arrives with the top bit of its code set; the line
    // carries the code without it.
    x.send_delete_window(window);
    // In the X protocol, 33 is ClientMessage's code.
    ASSERT_TRUE(probe->wait_for_line("Received event: 33"));
    EXPECT_TRUE(probe->running());

    std::size_t lines_before = probe->stdout_lines().size();
    // Ending the program's connection must stop the loop without a further line, with exit code 0
    // and empty stderr.
    x.kill_client(window);
    EXPECT_EQ(probe->wait_exit(), 0);
    EXPECT_EQ(probe->stdout_lines().size(), lines_before);
    EXPECT_EQ(probe->stderr_text(), "");
}

// Through a relay that spoils chosen requests, so that the real server
// refuses them.
class HueprobeRefused : public testing::Test {
protected:
    void start(probes_test::XRelay::Faults faults) {
        x.warm_up();
        relay.emplace(server, faults);
        probe.emplace(bench::program_path("hueprobe"), relay->environment());
        ASSERT_TRUE(probe->wait_for_line("Waiting for events..."));
    }

    // The server takes the relay for the window's owner, so the window is
    // found by its size.
    xcb_window_t window_of_probe_size() {
        for (xcb_window_t child : x.children(x.root())) {
            bench::Geometry geometry = x.geometry(child);
            if (geometry.width == 400 && geometry.height == 300)
                return child;
        }
        ADD_FAILURE() << "no 400 x 300 window";
        return XCB_NONE;
    }

    bench::XServer server;
    bench::XClient x{server};
    std::optional<probes_test::XRelay> relay;
    std::optional<bench::Program> probe;
};

TEST_F(HueprobeRefused, ARefusedColourCostsOnlyItsOwnLine) {
    // The third AllocColor request is Red's, since the colours are requested as Black, White, Red,
    // Green, Blue.
    start(probes_test::XRelay::Faults::spoiling({{XCB_ALLOC_COLOR, 3}}));   // red
    ASSERT_TRUE(probe->wait_for_line("Received event: 12"));
    xcb_window_t window = window_of_probe_size();
    xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    x.key(kKeycodeA);
    ASSERT_TRUE(probe->wait_for_line("Received event: 2"));

    // The colormap id is read from the program's own first line and is not chosen by the test.
    std::vector<std::string> expected =
        opening_lines(x, colormap_in(probe->stdout_lines().at(0)), "Red");
    expected.insert(expected.end(), {"Received event: 12", "Received event: 2"});
    EXPECT_EQ(probe->stdout_lines(), expected);
}

TEST_F(HueprobeRefused, AnXErrorIsPrintedAsEventCode0AndTheLoopGoesOn) {
    // Only the first MapWindow is spoiled. The expected lines hold no Expose, only the error's
    // code 0.
    start(probes_test::XRelay::Faults::spoiling({{XCB_MAP_WINDOW, 1}}));
    ASSERT_TRUE(probe->wait_for_line("Received event: 0"));
    EXPECT_TRUE(probe->running());
    std::vector<std::string> expected =
        opening_lines(x, colormap_in(probe->stdout_lines().at(0)));
    expected.push_back("Received event: 0");
    EXPECT_EQ(probe->stdout_lines(), expected);
}

TEST(HueprobeWithoutScreens, ReportsItAndExits1) {
    bench::XServer server;
    probes_test::XRelay relay(server, probes_test::XRelay::Faults::without_screens());
    // The screen error goes to stdout, not stderr, and ends the run with exit code 1.
    bench::RunResult result = bench::run(bench::program_path("hueprobe"), {}, relay.environment());
    EXPECT_EQ(result.out, "Error: Unable to get screen\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
