// sketchpad as a process: its narration, its red square on white, what an
// exposure does and does not do, and the ways it ends.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bench.h"
#include "x_relay.h"
#include "xcbwin_helpers.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kFlushLine[] = "Flushing the connection...";
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The sixteen lines of a start on a 1024 x 768, 24-bit screen, and the
// flush that answers the Expose of the mapping.
Lines start_lines(const std::string& gc_line) {
    return {"Screen Information",
            "Width: 1024",
            "Height: 768",
            "Creating graphics context: Color=00FFFFFF",
            gc_line,
            "Clearing the window with white color...",
            "Changing foreground color to: 00FFFFFF",
            "Drawing rectangle: X=0, Y=0, Width=400, Height=300",
            kFlushLine,
            "Changing foreground color to: 00000000",
            kFlushLine,
            "Setting color: R=255, G=0, B=0, Color=00FF0000",
            "Changing foreground color to: 00FF0000",
            "Drawing rectangle: X=50, Y=50, Width=100, Height=100",
            kFlushLine,
            kFlushLine,
            kFlushLine};
}

bool shows_the_square(const bench::Image& window) {
    return window.count(kRed) == 100 * 100;
}

class Sketchpad : public probes_test::ProgramOnServer {
protected:
    // Starts sketchpad and waits until Run has answered the Expose of the
    // mapping; returns its window.
    xcb_window_t start() {
        xcb_window_t window = start_program("sketchpad");
        EXPECT_TRUE(
            FProgram->wait_for_line("Drawing rectangle: X=50, Y=50, Width=100, Height=100"));
        EXPECT_TRUE(probes_test::wait_for_lines(*FProgram, {kFlushLine, kFlushLine, kFlushLine}));
        return window;
    }

    std::string gc_line() const {
        Lines lines = FProgram->stdout_lines();
        return lines.size() > 4 ? lines[4] : "";
    }
};

TEST_F(Sketchpad, NarratesItsStartDrawsARedSquareAndEndsOnAKey) {
    FClient.warm_up();
    xcb_window_t window = start();
    EXPECT_EQ(FProgram->stdout_lines(), start_lines(gc_line()));
    EXPECT_TRUE(gc_line().starts_with("Graphics context created: ")) << gc_line();
    probes_test::expect_geometry(FClient, window, {0, 0, 400, 300, 10});

    // The lines tell what was sent; the square is read once it shows.
    bench::Image image = FClient.wait_for_image(window, 0, 0, 400, 300, shows_the_square);
    EXPECT_EQ(image.count(kRed), 100 * 100);
    EXPECT_EQ(image.pixel(50, 50), kRed);
    EXPECT_EQ(image.pixel(149, 149), kRed);
    EXPECT_EQ(image.count(kWhite), 400 * 300 - 100 * 100);

    // Nothing is redrawn: the uncovered quarter of the square turns white.
    probes_test::cover_and_uncover(FClient, window, 100, 100, 100, 100);
    ASSERT_TRUE(FProgram->wait_for_line(kFlushLine));
    image = FClient.get_image(window, 0, 0, 400, 300);
    EXPECT_EQ(image.count(kRed), 100 * 100 - 50 * 50);
    EXPECT_EQ(image.pixel(120, 120), kWhite);
    EXPECT_EQ(image.pixel(60, 60), kRed);

    FClient.move_pointer(window, 10, 10);
    FClient.key(38);
    EXPECT_EQ(FProgram->wait_exit(), 0);
    Lines after_start = probes_test::lines_from(*FProgram, 17);
    EXPECT_FALSE(after_start.empty());
    EXPECT_EQ(after_start, Lines(after_start.size(), kFlushLine));
    EXPECT_EQ(FProgram->stderr_text(), "");
}

// The window manager's close request is not its business; every Expose
// flushes once; the end of its connection ends it without a line.
TEST_F(Sketchpad, IgnoresTheCloseRequestFlushesPerExposeAndEndsWithItsConnection) {
    xcb_window_t window = start();
    FClient.send_delete_window(window);
    for (int i = 0; i < 3; ++i)
        probes_test::send_expose(FClient, window);
    ASSERT_TRUE(probes_test::wait_for_lines(*FProgram, {kFlushLine, kFlushLine, kFlushLine}));
    EXPECT_TRUE(FProgram->running());

    FClient.kill_client(window);
    EXPECT_EQ(FProgram->wait_exit(), 0);
    Lines expected = start_lines(gc_line());
    expected.insert(expected.end(), 3, kFlushLine);
    EXPECT_EQ(FProgram->stdout_lines(), expected);
    EXPECT_EQ(FProgram->stderr_text(), "");
}

// A launcher that closes standard output leaves descriptor 1 free, and no
// connection may take it: the window, the square and the ending are those
// of a run whose lines go to /dev/null.
TEST_F(Sketchpad, ShowsTheSameWindowAndSquareWithItsOutputClosed) {
    FClient.warm_up();
    xcb_window_t window = start_program("sketchpad", bench::Program::Options::with_output_closed());
    probes_test::expect_geometry(FClient, window, {0, 0, 400, 300, 10});
    bench::Image image = FClient.wait_for_image(window, 0, 0, 400, 300, shows_the_square);
    EXPECT_EQ(image.count(kRed), 100 * 100);
    EXPECT_EQ(image.pixel(50, 50), kRed);
    EXPECT_EQ(image.count(kWhite), 400 * 300 - 100 * 100);

    end_silently_on_a_key(window);
}

// The connection breaks while the class waits for the server's answer to
// its first checked request: that request and every checked one after it
// report their failure at once, and the program goes on to its end as
// after refusals.
TEST(SketchpadOnABrokenConnection, ReportsEveryCheckedRequestAsFailed) {
    bench::XServer server;
    probes_test::XRelay relay(server, probes_test::XRelay::Faults::dropping_at(XCB_CREATE_WINDOW));
    bench::RunResult result = bench::run(bench::program_path("sketchpad"), {}, relay.environment());
    EXPECT_EQ(result.exit_code, 0);
    const char kFlushFailed[] = "Error: Failed to flush the connection";
    // The graphics context's id is the one libxcb hands out once its
    // connection is gone.
    EXPECT_EQ(probes_test::split_lines(result.out),
              (Lines{"Screen Information",
                     "Width: 1024",
                     "Height: 768",
                     "Error: Failed to create window",
                     "Error: Failed to create colormap",
                     "Error: Failed to map window",
                     "Creating graphics context: Color=00FFFFFF",
                     "Error: Failed to create graphics context",
                     "Graphics context created: 4294967295",
                     "Clearing the window with white color...",
                     "Changing foreground color to: 00FFFFFF",
                     "Error: Failed to change GC foreground",
                     "Drawing rectangle: X=0, Y=0, Width=400, Height=300",
                     "Error: Failed to draw filled rectangle",
                     kFlushLine,
                     kFlushFailed,
                     "Changing foreground color to: 00000000",
                     "Error: Failed to change GC foreground",
                     kFlushLine,
                     kFlushFailed,
                     "Setting color: R=255, G=0, B=0, Color=00FF0000",
                     "Changing foreground color to: 00FF0000",
                     "Error: Failed to change GC foreground",
                     "Drawing rectangle: X=50, Y=50, Width=100, Height=100",
                     "Error: Failed to draw filled rectangle",
                     kFlushLine,
                     kFlushFailed,
                     kFlushLine,
                     kFlushFailed}));
    EXPECT_EQ(result.err, "");
}

// Where white is pixel 0, both of Clear's foreground changes find the value
// already set: lines 7 and 10 are left out.
TEST(SketchpadWhereWhiteIsZero, SkipsTheUnchangedForegrounds) {
    bench::XServer::Options options;
    options.depth = 8;
    options.extra_arguments = {"-whitepixel", "0", "-blackpixel", "1"};
    bench::XServer server(options);
    bench::Program program(bench::program_path("sketchpad"),
                           bench::Environment::for_display(server));
    ASSERT_TRUE(program.wait_for_line("Drawing rectangle: X=50, Y=50, Width=100, Height=100"));
    // The square's flush, Run's own, then the one for the Expose of the mapping.
    ASSERT_TRUE(probes_test::wait_for_lines(program, {kFlushLine, kFlushLine, kFlushLine}));
    server.stop();
    EXPECT_EQ(program.wait_exit(), 0);

    Lines lines = program.stdout_lines();
    ASSERT_GE(lines.size(), 5u);
    Lines expected = start_lines(lines[4]);
    expected[3] = "Creating graphics context: Color=00000000";
    expected.erase(expected.begin() + 9);
    expected.erase(expected.begin() + 6);
    EXPECT_EQ(lines, expected);
}

}  // namespace
