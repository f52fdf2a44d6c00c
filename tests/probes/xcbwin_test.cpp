// The drawing window class, driven operation by operation in a process of
// its own against a private server.
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "bench.h"
#include "xcbwin_helpers.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kFlushLine[] = "Flushing the connection...";
constexpr uint32_t kWhite = 0xFFFFFF;

// What CreateWindow prints on a 24-bit screen, around the context's id.
Lines window_lines(const std::string& gc_line, int width, int height) {
    return {"Creating graphics context: Color=00FFFFFF",
            gc_line,
            "Clearing the window with white color...",
            "Changing foreground color to: 00FFFFFF",
            "Drawing rectangle: X=0, Y=0, Width=" + std::to_string(width) +
                ", Height=" + std::to_string(height),
            kFlushLine,
            "Changing foreground color to: 00000000",
            kFlushLine};
}

xcb_gcontext_t gc_of(const std::string& gc_line) {
    return static_cast<xcb_gcontext_t>(std::stoul(gc_line.substr(gc_line.rfind(' ') + 1)));
}

class DrawingWindow : public ::testing::Test {
protected:
    static bench::XServer::Options screen_size() {
        bench::XServer::Options options;
        options.width = 800;
        options.height = 600;
        return options;
    }

    bench::RunResult run(const Lines& operations) {
        return bench::run(XCBWIN_DRIVER, operations, bench::Environment::for_display(FServer));
    }

    std::unique_ptr<bench::Program> start(const Lines& operations) {
        bench::Program::Options options;
        options.arguments = operations;
        return std::make_unique<bench::Program>(
            XCBWIN_DRIVER, bench::Environment::for_display(FServer), options);
    }

    // The second line of a window's block names its graphics context.
    static std::string gc_line_of(const Lines& lines, std::size_t at = 1) {
        EXPECT_LT(at, lines.size());
        if (at >= lines.size())
            return {};
        const std::regex gc_line("Graphics context created: [1-9][0-9]*");
        EXPECT_TRUE(std::regex_match(lines[at], gc_line))
            << lines[at];
        return lines[at];
    }

    bench::XServer FServer{screen_size()};
    bench::XClient FClient{FServer};
};

struct NarrationCase {
    const char* name;
    Lines operations;   // after "create 0" and, when `window` is set, "window 120 90"
    bool window;
    Lines expected;     // after the window's own lines
};

void PrintTo(const NarrationCase& c, std::ostream* out) {
    *out << c.name;
}

class Narration : public DrawingWindow, public ::testing::WithParamInterface<NarrationCase> {};

TEST_P(Narration, PrintsExactlyItsLines) {
    const NarrationCase& c = GetParam();
    Lines operations = {"create 0"};
    if (c.window)
        operations.push_back("window 120 90");
    operations.insert(operations.end(), c.operations.begin(), c.operations.end());

    bench::RunResult result = run(operations);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Lines lines = probes_test::split_lines(result.out);

    Lines expected;
    if (c.window)
        expected = window_lines(gc_line_of(lines), 120, 90);
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, Narration,
    ::testing::Values(
        NarrationCase{"CreateWithoutInfoIsSilent", {"say end", "disconnect"}, false, {"end"}},
        NarrationCase{"UnchangedForegroundSendsNothing",
                      {"fg 0", "color 0 0 0", "fg 255", "fg 255", "disconnect"},
                      true,
                      {"Setting color: R=0, G=0, B=0, Color=00000000",
                       "Changing foreground color to: 000000FF"}},
        NarrationCase{"ColorTakesRedGreenBlueBytes",
                      {"color 18 52 86", "color 255 0 0", "disconnect"},
                      true,
                      {"Setting color: R=18, G=52, B=86, Color=00123456",
                       "Changing foreground color to: 00123456",
                       "Setting color: R=255, G=0, B=0, Color=00FF0000",
                       "Changing foreground color to: 00FF0000"}},
        NarrationCase{"ClearLeavesForegroundAtZero",
                      {"color 255 0 0", "clear", "disconnect"},
                      true,
                      {"Setting color: R=255, G=0, B=0, Color=00FF0000",
                       "Changing foreground color to: 00FF0000",
                       "Clearing the window with white color...",
                       "Changing foreground color to: 00FFFFFF",
                       "Drawing rectangle: X=0, Y=0, Width=120, Height=90", kFlushLine,
                       "Changing foreground color to: 00000000", kFlushLine}},
        NarrationCase{"EveryDrawingFlushesOnce",
                      {"point 1 2", "line 1 2 30 40", "rect 5 5 10 10", "ellipse 5 5 20 10",
                       "fillellipse 5 5 20 10", "text 5 30 ", "text 5 30 Hi", "disconnect"},
                      true,
                      {kFlushLine, kFlushLine, kFlushLine, kFlushLine, kFlushLine, kFlushLine,
                       kFlushLine}},
        NarrationCase{"FillPrintsItsUnsignedArguments",
                      {"fill 65535 7 10 10", "disconnect"},
                      true,
                      {"Drawing rectangle: X=65535, Y=7, Width=10, Height=10", kFlushLine}},
        NarrationCase{"PendingExposeFlushesOnceThenNothingIsQueued",
                      {"pending", "pending", "say done", "disconnect"},
                      true,
                      {kFlushLine, "done"}},
        NarrationCase{"SecondDisconnectDoesNothing",
                      {"disconnect", "disconnect", "say done", "destroy"},
                      true,
                      {"done"}}),
    [](const ::testing::TestParamInfo<NarrationCase>& info) { return info.param.name; });

TEST_F(DrawingWindow, ScreenBlockShowsTheServersSize) {
    bench::RunResult result = run({"create 1", "disconnect"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(probes_test::split_lines(result.out),
              (Lines{"Screen Information", "Width: 800", "Height: 600"}));
}

TEST_F(DrawingWindow, NoDisplayEndsTheProcessInTheConstructor) {
    bench::RunResult result = bench::run(XCBWIN_DRIVER, {"create 1", "say not reached"},
                                         bench::Environment::minimal());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(probes_test::split_lines(result.out), Lines{"Cannot open display"});
    EXPECT_EQ(result.err, "");
}

// A zero-sized window is refused, and with it every request that names it:
// all six checked requests report, and the class carries on each time.
TEST_F(DrawingWindow, RefusedRequestsPrintTheirLinesAndGoOn) {
    bench::RunResult result = run({"create 0", "window 0 0", "say still here", "disconnect"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Lines lines = probes_test::split_lines(result.out);
    EXPECT_EQ(lines, (Lines{"Error: Failed to create window",
                            "Error: Failed to create colormap",
                            "Error: Failed to map window",
                            "Creating graphics context: Color=00FFFFFF",
                            "Error: Failed to create graphics context",
                            gc_line_of(lines, 5),
                            "Clearing the window with white color...",
                            "Changing foreground color to: 00FFFFFF",
                            "Error: Failed to change GC foreground",
                            "Drawing rectangle: X=0, Y=0, Width=0, Height=0",
                            "Error: Failed to draw filled rectangle",
                            kFlushLine,
                            "Changing foreground color to: 00000000",
                            "Error: Failed to change GC foreground",
                            kFlushLine,
                            "still here"}));
}

TEST_F(DrawingWindow, ShapesMatchTheSameRequestsDrawnIntoAPixmap) {
    auto program = start({"create 0", "window 200 150", "color 0 0 255", "point 5 5",
                          "line 10 10 60 40", "rect 70 10 30 20", "ellipse 110 10 40 30",
                          "fillellipse 150 10 40 30", "color 0 128 0", "text 10 80 Hello, pad!",
                          "fill 65535 100 10 10", "say drawn", "run", "disconnect"});
    ASSERT_TRUE(program->wait_for_line("drawn"));
    xcb_window_t window = FClient.wait_for_window_of(program->pid());

    bench::ReferenceDrawing reference(FClient, 200, 150, 0x0000FF, kWhite);
    reference.draw([](xcb_connection_t* c, xcb_pixmap_t p, xcb_gcontext_t gc) {
        const xcb_point_t point{5, 5};
        xcb_poly_point(c, XCB_COORD_MODE_ORIGIN, p, gc, 1, &point);
        const xcb_point_t ends[] = {{10, 10}, {60, 40}};
        xcb_poly_line(c, XCB_COORD_MODE_ORIGIN, p, gc, 2, ends);
        const xcb_rectangle_t outline{70, 10, 30, 20};
        xcb_poly_rectangle(c, p, gc, 1, &outline);
        const xcb_arc_t ellipse{110, 10, 40, 30, 0, 360 * 64};
        xcb_poly_arc(c, p, gc, 1, &ellipse);
        const xcb_arc_t filled{150, 10, 40, 30, 0, 360 * 64};
        xcb_poly_fill_arc(c, p, gc, 1, &filled);
    });
    reference.set_foreground(0x008000);
    reference.image_text_8(10, 80, "Hello, pad!");
    reference.fill_rectangle(-1, 100, 10, 10);

    const bench::Image expected = reference.image();
    EXPECT_TRUE(probes_test::wait_until_shows(FClient, window, expected));
    bench::Image drawn = FClient.get_image(window, 0, 0, 200, 150);
    // x 65535 reaches the server as -1: the square's last column is 8.
    EXPECT_EQ(drawn.pixel(0, 105), 0x008000u);
    EXPECT_EQ(drawn.pixel(8, 105), 0x008000u);
    EXPECT_EQ(drawn.pixel(9, 105), kWhite);
}

// ImageText8 carries 255 bytes; a longer text goes on where the first
// piece ends, as one PolyText8 with two items would draw it.
TEST_F(DrawingWindow, TextBeyondOneRequestIsDrawnWhole) {
    std::string text;
    for (int i = 0; text.size() < 300; ++i)
        text += std::to_string(i % 10);
    // Far enough left that the join of the two pieces lies inside the window.
    auto program = start({"create 0", "window 400 40", "text -1400 25 " + text, "say drawn",
                          "run", "disconnect"});
    ASSERT_TRUE(program->wait_for_line("drawn"));
    xcb_window_t window = FClient.wait_for_window_of(program->pid());

    bench::ReferenceDrawing reference(FClient, 400, 40, 0x000000, kWhite);
    reference.draw([&](xcb_connection_t* c, xcb_pixmap_t p, xcb_gcontext_t gc) {
        std::string items;
        for (std::size_t at = 0; at < text.size(); at += 254) {
            std::string piece = text.substr(at, 254);
            items += static_cast<char>(piece.size());
            items += '\0';
            items += piece;
        }
        xcb_poly_text_8(c, p, gc, -1400, 25, static_cast<uint32_t>(items.size()),
                        reinterpret_cast<const uint8_t*>(items.data()));
    });
    bench::Image expected = reference.image();
    ASSERT_GT(expected.count(0x000000), 0) << "the join of the pieces is not in view";
    EXPECT_TRUE(probes_test::wait_until_shows(FClient, window, expected));

    // One flush for the whole text, right after the window's own lines.
    Lines lines = program->stdout_lines();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(Lines(lines.begin() + 8, lines.begin() + 10), (Lines{kFlushLine, "drawn"}));
}

// Pieces go on only while their start can be named: a text that runs
// past x 32767 stops there instead of wrapping round to the left edge.
TEST_F(DrawingWindow, TextStopsWhereCoordinatesEnd) {
    // Long enough to come round to x 0, were the pieces' start to wrap.
    const std::string text(12000, 'W');
    // The checked fill returns once the server has drawn what came before.
    auto program = start({"create 0", "window 300 40", "text 32000 25 " + text, "fill 0 0 1 1",
                          "say drawn", "run", "disconnect"});
    ASSERT_TRUE(program->wait_for_line("drawn"));
    xcb_window_t window = FClient.wait_for_window_of(program->pid());

    bench::Image drawn = FClient.get_image(window, 0, 0, 300, 40);
    EXPECT_EQ(drawn.count(kWhite), 300 * 40 - 1);
    // One flush for the text, after the window's own lines.
    Lines lines = program->stdout_lines();
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(Lines(lines.begin() + 8, lines.begin() + 12),
              (Lines{kFlushLine, "Drawing rectangle: X=0, Y=0, Width=1, Height=1", kFlushLine,
                     "drawn"}));
}

// Destroying the object while its window is open closes the connection,
// and the server takes the window with it; the process goes on.
TEST_F(DrawingWindow, DestroyWithTheWindowOpenClosesTheConnection) {
    FClient.warm_up();
    auto program = start({"create 0", "window 100 50", "run", "destroy", "say destroyed",
                          "create 0", "window 60 60", "run"});
    xcb_window_t window = FClient.wait_for_window_of(program->pid());
    FClient.move_pointer(window, 10, 10);
    FClient.key(38);
    ASSERT_TRUE(program->wait_for_line("destroyed"));
    // The server hands the freed ids to the next connection: the second
    // window may come back under the first one's id, but not 100 wide.
    EXPECT_TRUE(FClient.wait_until([&] {
        return !FClient.exists(window) || FClient.geometry(window).width != 100;
    }));
    EXPECT_TRUE(program->running());
}

// Run: an Expose only flushes, an error or any other event passes, a key
// press returns, and so does a broken connection, on which a flush fails.
TEST_F(DrawingWindow, RunReturnsOnAKeyOrALostConnectionOnly) {
    FClient.warm_up();
    // The Expose of the mapping is taken first, so that Run starts on an
    // empty queue.
    auto program = start({"create 0", "window 200 100", "pending", "say running", "run",
                          "say first run over", "point 5 5", "fill 0 0 1 1", "run",
                          "say second run over", "flush", "disconnect"});
    xcb_window_t window = FClient.wait_for_window_of(program->pid());
    ASSERT_TRUE(probes_test::wait_for_lines(*program, {"running", kFlushLine}));
    const std::size_t run_start = program->stdout_lines().size();

    probes_test::send_client_message(FClient, window);
    for (int i = 0; i < 3; ++i)
        probes_test::send_expose(FClient, window);
    ASSERT_TRUE(probes_test::wait_for_lines(*program, {kFlushLine, kFlushLine, kFlushLine}));
    EXPECT_EQ(probes_test::lines_from(*program, run_start), (Lines(3, kFlushLine)));

    // With its graphics context gone, the next drawing fails: the checked
    // fill reports, and the point's error waits in the queue for Run.
    probes_test::free_foreign_gc(FClient, gc_of(gc_line_of(program->stdout_lines())));
    FClient.move_pointer(window, 20, 20);
    FClient.key(38);
    ASSERT_TRUE(program->wait_for_line("first run over"));
    ASSERT_TRUE(program->wait_for_line("Error: Failed to draw filled rectangle"));
    ASSERT_TRUE(probes_test::wait_for_lines(*program, {kFlushLine, kFlushLine}));

    // The Expose comes after the queued error: its flush shows that Run
    // passed the error by.
    probes_test::send_expose(FClient, window);
    ASSERT_TRUE(program->wait_for_line(kFlushLine));
    EXPECT_EQ(program->stdout_lines().back(), kFlushLine);

    // After the broken connection a flush can only fail, and says so.
    FClient.kill_client(window);
    EXPECT_EQ(program->wait_exit(), 0);
    Lines lines = program->stdout_lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{"second run over", kFlushLine, "Error: Failed to flush the connection"}));
    EXPECT_EQ(program->stderr_text(), "");
}

}  // namespace
