/*
 * Checks screenquery's printed screen description against the same fields parsed from xdpyinfo's
 * report of the same server, for two screen sizes. screen_lines_from_xdpyinfo turns that report
 * into the sixteen expected lines, in the order the program prints them. lines_of splits the
 * program's output and flags output that does not end in a newline. Two further tests cover a run
 * with no display, which must print TRUE and wait about a second before disconnecting, and a relay
 * that reports no screens.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "x_relay.h"

namespace {

using namespace std::chrono_literals;

// The sixteen screen lines as xdpyinfo, a client that has nothing in
// common with ours, reads them from the same server.
std::vector<std::string> screen_lines_from_xdpyinfo(const std::string& report) {
    // Finds the label and skips the spaces after it. It returns the rest of that line, or an empty
    // string when nothing follows. A missing label only records a failure.
    auto field = [&](const char* label) {
        std::size_t at = report.find(label);
        EXPECT_NE(at, std::string::npos) << "xdpyinfo has no " << label;
        std::size_t value = report.find_first_not_of(' ', at + std::string(label).size());
        return value == std::string::npos ? std::string() : report.substr(value, report.find('\n', value) - value);
    };
    unsigned width = 0, height = 0, width_mm = 0, height_mm = 0;
    // For "1024x768 pixels (…)", width and height become 1024 and 768. Any field sscanf cannot
    // match stays 0.
    std::sscanf(field("dimensions:").c_str(), "%ux%u pixels (%ux%u millimeters)", &width, &height,
                &width_mm, &height_mm);
    unsigned min_maps = 0, max_maps = 0;
    std::sscanf(field("number of colormaps:").c_str(), "minimum %u, maximum %u", &min_maps, &max_maps);
    unsigned black = 0, white = 0;
    std::sscanf(field("preallocated pixels:").c_str(), "black %u, white %u", &black, &white);
    unsigned depths = 0;
    // Reads the number right after "depths (", which is the count of depths.
    std::sscanf(field("depths (").c_str(), "%u", &depths);
    unsigned root_depth = 0;
    std::sscanf(field("depth of root window:").c_str(), "%u", &root_depth);
    // Base 16 also accepts a leading "0x". Text with no digits throws.
    auto hex = [&](const char* label) { return std::stoul(field(label), nullptr, 16); };

    std::string options = field("options:");
    // Maps to the X protocol's backing-store values: 0 for never, 1 for when mapped, 2 for always.
    // Any other text counts as 1.
    unsigned backing_stores = options.find("backing-store NO") != std::string::npos    ? 0
                              : options.find("backing-store YES") != std::string::npos ? 2
                                                                                       : 1;
    unsigned save_unders = options.find("save-unders YES") != std::string::npos ? 1 : 0;

    auto line = [](const char* name, unsigned long value) {
        return std::string(name) + " = " + std::to_string(value);
    };
    return {
        line("root", hex("root window id:")),
        line("default_colormap", hex("default colormap:")),
        line("white_pixel", white),
        line("black_pixel", black),
        line("current_input_masks", hex("current input event mask:")),
        line("width_in_pixels", width),
        line("height_in_pixels", height),
        line("width_in_millimeters", width_mm),
        line("height_in_millimeters", height_mm),
        line("min_installed_maps", min_maps),
        line("max_installed_maps", max_maps),
        line("root_visual", hex("default visual id:")),
        line("backing_stores", backing_stores),
        line("save_unders", save_unders),
        line("root_depth", root_depth),
        line("allowed_depths_len", depths),
    };
}

// Splits on newlines. A last piece without a newline is dropped and flagged: "a\nb" gives {"a"},
// with start 2 against size 3.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "output ends inside a line";
    return lines;
}

class ScreenqueryOnServer : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScreenqueryOnServer, PrintsTheScreenOfTheSetUpAsTheServerDescribesIt) {
    bench::XServer::Options options;
    options.width = GetParam().first;
    options.height = GetParam().second;
    bench::XServer server(options);
    auto environment = bench::Environment::for_display(server);

    bench::RunResult query = bench::run(bench::program_path("screenquery"), {}, environment);
    // xdpyinfo must be installed at this path, and its failure stops the test.
    bench::RunResult reference = bench::run("/usr/bin/xdpyinfo", {}, environment);
    ASSERT_EQ(reference.exit_code, 0) << reference.err;

    EXPECT_EQ(query.exit_code, 0);
    EXPECT_EQ(query.err, "");
    std::vector<std::string> lines = lines_of(query.out);
    // Five opening lines, sixteen screen lines, the verdict and the disconnect line give 23.
    ASSERT_EQ(lines.size(), 23u) << query.out;

    const std::vector<std::string> opening = {"Setting locale...", "Connecting to X server..."};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), opening);

    const std::string prefix = "Connected to X server. FConnection = ";
    // The connection address is printed in decimal and cannot be checked against a known value. It
    // has to be non-empty, all digits and have no leading zero.
    ASSERT_EQ(lines[2].rfind(prefix, 0), 0u) << lines[2];
    std::string address = lines[2].substr(prefix.size());
    EXPECT_FALSE(address.empty());
    EXPECT_EQ(address.find_first_not_of("0123456789"), std::string::npos) << address;
    EXPECT_NE(address[0], '0') << address;

    EXPECT_EQ(lines[3], "Getting screen...");
    EXPECT_EQ(lines[4], "Screen obtained.");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 21),
              screen_lines_from_xdpyinfo(reference.out));
    // After a complete run, the verdict line is FALSE.
    EXPECT_EQ(lines[21], "FALSE");
    EXPECT_EQ(lines[22], "Disconnecting...");
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, ScreenqueryOnServer,
                         testing::Values(std::pair{1024, 768}, std::pair{640, 480}));

TEST(Screenquery, WithoutServerSaysTrueAndDisconnectsASecondLater) {
    // The minimal environment gives the program no display to connect to.
    bench::Program query(bench::program_path("screenquery"), bench::Environment::minimal());

    ASSERT_TRUE(query.wait_for_line("TRUE"));
    auto verdict_seen = std::chrono::steady_clock::now();
    ASSERT_TRUE(query.wait_for_line("Disconnecting..."));
    // The wait must be close to a second. 900 ms leaves room for timing slack.
    EXPECT_GE(std::chrono::steady_clock::now() - verdict_seen, 900ms);

    EXPECT_EQ(query.wait_exit(), 0);
    EXPECT_EQ(query.stdout_lines(),
              (std::vector<std::string>{"Setting locale...", "Connecting to X server...",
                                        "Error: Unable to connect to X server", "TRUE",
                                        "Disconnecting..."}));
    EXPECT_EQ(query.stderr_text(), "");
}

TEST(Screenquery, WithoutScreensSaysTrueAfterTheScreenError) {
    bench::XServer server;
    probes_test::XRelay relay(server, probes_test::XRelay::Faults::without_screens());
    bench::RunResult query =
        bench::run(bench::program_path("screenquery"), {}, relay.environment());

    EXPECT_EQ(query.exit_code, 0);
    EXPECT_EQ(query.err, "");
    std::vector<std::string> lines = lines_of(query.out);
    // Seven lines: the connected line at index 2 holds an address that varies between runs, so it
    // is checked by prefix and removed before the others are compared.
    ASSERT_EQ(lines.size(), 7u) << query.out;
    EXPECT_EQ(lines[2].rfind("Connected to X server. FConnection = ", 0), 0u) << lines[2];
    lines.erase(lines.begin() + 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"Setting locale...", "Connecting to X server...",
                                               "Getting screen...", "Error: Unable to get screen",
                                               "TRUE", "Disconnecting..."}));
}

}  // namespace
