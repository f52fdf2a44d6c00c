// inkpane as a process: its traced start, the letters in the server font
// and the square against the same requests drawn into a pixmap, its
// redraws, and every way it ends.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "bench.h"
#include "x_relay.h"
#include "xcbwin_helpers.h"

namespace {

using Lines = std::vector<std::string>;

// The window's width and height, which both the geometry check and the reference picture use.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Eighteen lines, from index 0 "Connecting…" to 17 "Entering event loop…". Each failure case's
// lines_before counts a prefix of them.
const Lines kStartLines = {"Connecting to X server...",
                           "Connected to X server",
                           "Getting screen...",
                           "Screen obtained",
                           "Creating window...",
                           "Window created",
                           "Mapping window...",
                           "Window mapped",
                           "Creating graphics context...",
                           "Foreground color (black): 0",
                           "Background color (white): 16777215",
                           "Creating GC with foreground=0 and background=16777215",
                           "Graphics context created",
                           "Loading font...",
                           "Font \"9x15\" loaded successfully",
                           "Setting font in graphics context...",
                           "Font set in graphics context successfully",
                           "Entering event loop..."};

// Printed once for each Expose the program handles.
const Lines kDrawLines = {"Expose event received, drawing letter \"A\"",
                          "Rectangle drawn at (350, 250)", "Text and rectangle drawn"};

// Concatenates the parts in order, so a repeated part repeats its lines.
Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class Inkpane : public probes_test::ProgramOnServer {
protected:
    xcb_window_t start() {
        xcb_window_t window = start_program("inkpane");
        // The start lines are awaited first and the draw lines after them, so the window's first
        // Expose has been handled when start returns.
        EXPECT_TRUE(probes_test::wait_for_lines(*FProgram, kStartLines));
        EXPECT_TRUE(probes_test::wait_for_lines(*FProgram, kDrawLines));
        return window;
    }

    bench::Image expected_picture() {
        // Black on white in font 9x15, drawn with the same requests the program sends. The
        // square's corner (350, 250) matches the printed rectangle line.
        bench::ReferenceDrawing reference(FClient, kWidth, kHeight, 0x000000, 0xFFFFFF, "9x15");
        reference.poly_text_8(10, 20, "A");
        reference.poly_text_8(50, 50, "A");
        reference.poly_text_8(200, 100, "A");
        reference.fill_rectangle(350, 250, 100, 100);
        return reference.image();
    }
};

TEST_F(Inkpane, TracesItsStartDrawsInTheServerFontAndEndsOnAnyKey) {
    FClient.warm_up();
    xcb_window_t window = start();
    // Right after start, stdout holds exactly one batch of draw lines.
    EXPECT_EQ(FProgram->stdout_lines(), joined({kStartLines, kDrawLines}));

    probes_test::expect_geometry(FClient, window, {100, 100, kWidth, kHeight, 1});
    EXPECT_TRUE(probes_test::wait_until_shows(FClient, window, expected_picture()));

    // The pointer is placed inside the window before the key.
    FClient.move_pointer(window, 400, 50);
    FClient.key(24);
    // A key press ends the run with three closing lines after the draw lines.
    EXPECT_EQ(FProgram->wait_exit(), 0);
    EXPECT_EQ(FProgram->stdout_lines(),
              joined({kStartLines, kDrawLines,
                      {"Key press detected, exiting", "Cleaning up...", "Cleanup complete"}}));
    EXPECT_EQ(FProgram->stderr_text(), "");
}

TEST_F(Inkpane, RedrawsEverythingOnEachExposeAndCleansUpWhenItsConnectionEnds) {
    xcb_window_t window = start();
    // The printed lines come with the flush, not with the server's drawing:
    // a clear sent now could reach the server first, and the drawing after it.
    ASSERT_TRUE(probes_test::wait_until_shows(FClient, window, expected_picture()));
    // Width and height 0 clear to the window's edges, and the 0 for exposures means the clear
    // causes no Expose.
    xcb_clear_area(FClient.connection(), 0, window, 0, 0, 0, 0);
    // Sync makes sure the clear has been handled before the image is read.
    FClient.sync();
    ASSERT_EQ(FClient.get_image(window, 0, 0, kWidth, kHeight).count(0xFFFFFF), kWidth * kHeight);

    probes_test::send_expose(FClient, window);
    probes_test::send_expose(FClient, window);
    // Each sent Expose must bring one more batch of draw lines: two here.
    ASSERT_TRUE(probes_test::wait_for_lines(*FProgram, joined({kDrawLines, kDrawLines})));
    EXPECT_TRUE(probes_test::wait_until_shows(FClient, window, expected_picture()));

    FClient.kill_client(window);
    EXPECT_EQ(FProgram->wait_exit(), 0);
    // Three batches in all: the one from start and one for each sent Expose. Losing the connection
    // skips the key line but still cleans up.
    EXPECT_EQ(FProgram->stdout_lines(), joined({kStartLines, kDrawLines, kDrawLines, kDrawLines,
                                                {"Cleaning up...", "Cleanup complete"}}));
    EXPECT_EQ(FProgram->stderr_text(), "");
}

// A launcher that closes standard output leaves descriptor 1 free, and no
// connection may take it: the window, its picture and the ending are those
// of a run whose lines go to /dev/null.
TEST_F(Inkpane, ShowsTheSameWindowAndPictureWithItsOutputClosed) {
    FClient.warm_up();
    // With stdout closed no lines can be read, so only the window and its picture are checked.
    xcb_window_t window = start_program("inkpane", bench::Program::Options::with_output_closed());
    probes_test::expect_geometry(FClient, window, {100, 100, kWidth, kHeight, 1});
    EXPECT_TRUE(probes_test::wait_until_shows(FClient, window, expected_picture()));

    end_silently_on_a_key(window);
}

TEST(InkpaneWithoutItsFont, StopsAfterLoadingFails) {
    // Removes only 9x15 from the font path, so the program's font load fails.
    bench::FontPathWithout fonts("9x15");
    bench::XServer::Options options;
    options.font_path = fonts.path();
    bench::XServer server(options);
    bench::RunResult result = bench::run(bench::program_path("inkpane"), {},
                                         bench::Environment::for_display(server));
    EXPECT_EQ(result.exit_code, 1);
    // The first 14 start lines, up to "Loading font...", and then the error line.
    Lines expected(kStartLines.begin(), kStartLines.begin() + 14);
    expected.push_back("Error: Unable to load font \"9x15\"");
    EXPECT_EQ(probes_test::split_lines(result.out), expected);
    EXPECT_EQ(result.err, "");
}

// Each checked step that fails ends the run with its own line and exit
// code 1, nothing drawn and nothing after it: refused by the server, or
// left unanswered by a connection that breaks while the step waits.
struct StartFailure {
    // Used both in the printed parameter and as the test-name suffix.
    const char* name;
    probes_test::XRelay::Faults faults;
    // For example, 12 keeps the lines up to "Creating GC with foreground=0 and
    // background=16777215".
    std::size_t lines_before;   // of the start lines, printed before the failure
    const char* error;
};

// gtest prints a failing parameter with this, by its name instead of its bytes.
void PrintTo(const StartFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class InkpaneStartFailure : public ::testing::TestWithParam<StartFailure> {};

// Each case gets its own server and relay, so no fault carries over to the next case.
TEST_P(InkpaneStartFailure, StopsWithItsLineAndExitCode1) {
    const StartFailure& failure = GetParam();
    bench::XServer server;
    probes_test::XRelay relay(server, failure.faults);
    bench::RunResult result = bench::run(bench::program_path("inkpane"), {}, relay.environment());
    EXPECT_EQ(result.exit_code, 1);
    // The cast matches the iterator's difference type and avoids an unsigned-to-signed conversion
    // warning.
    Lines expected(kStartLines.begin(),
                   kStartLines.begin() + static_cast<std::ptrdiff_t>(failure.lines_before));
    expected.push_back(failure.error);
    EXPECT_EQ(probes_test::split_lines(result.out), expected);
    EXPECT_EQ(result.err, "");
}

using Faults = probes_test::XRelay::Faults;

// The suffix lambda names each case by its name field, so the names have to differ.
INSTANTIATE_TEST_SUITE_P(
    Steps, InkpaneStartFailure,
    ::testing::Values(
        StartFailure{"NoScreen", Faults::without_screens(), 3, "Error: Unable to get screen"},
        StartFailure{"RefusedGraphicsContext", Faults::spoiling({{XCB_CREATE_GC, 1}}), 12,
                     "Error: Unable to create graphics context"},
        StartFailure{"RefusedFontSetting", Faults::spoiling({{XCB_CHANGE_GC, 1}}), 16,
                     "Error: Unable to set font in graphics context"},
        StartFailure{"BrokenAtGraphicsContext", Faults::dropping_at(XCB_CREATE_GC), 12,
                     "Error: Unable to create graphics context"},
        StartFailure{"BrokenAtFont", Faults::dropping_at(XCB_OPEN_FONT), 14,
                     "Error: Unable to load font \"9x15\""},
        StartFailure{"BrokenAtFontSetting", Faults::dropping_at(XCB_CHANGE_GC), 16,
                     "Error: Unable to set font in graphics context"}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return info.param.name; });

}  // namespace
