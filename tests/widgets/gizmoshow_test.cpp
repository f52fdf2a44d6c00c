// gizmoshow as a process on a private X server: its start-up lines, what it
// draws, the road of a click from XTEST to "Button clicked!", and its ways
// of ending, an error leaving its loop among them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

const Lines kStartup = {
    "Setting locale...",
    "Connecting to X server...",
    "Connected to X server",
    "Getting screen...",
    "Screen obtained",
    "Creating window...",
    "Window created",
    "Getting atoms...",
    "Atoms obtained",
    "Setting WM_DELETE_WINDOW protocol...",
    "Protocol set",
    "Mapping window...",
    "Window mapped",
    "Creating graphics context...",
    "Graphics context created",
    "Creating main window...",
    "Main window created",
    "Creating labels...",
    "Labels created",
    "Creating button...",
    "Button created",
    "Adding widgets to main window...",
    "Widgets added",
    "Creating event loop...",
    "Event loop created",
    "Running event loop...",
};

const Lines kRedraw = {"Expose event received, redrawing window...", "Drawing widget 0",
                       "Drawing widget 1", "Drawing widget 2"};

const Lines kClosed = {"Window close request received", "Exiting event loop", "Cleaning up...",
                       "Cleanup complete"};

const std::string kPress = "ButtonPress event received";
const std::string kClicked = "Button clicked!";

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The lines after start-up, without those of redraws.
Lines reactions(const bench::Program& program) {
    Lines lines = program.stdout_lines();
    auto running = std::find(lines.begin(), lines.end(), kStartup.back());
    Lines result;
    for (auto line = running == lines.end() ? running : running + 1; line != lines.end(); ++line)
        if (std::find(kRedraw.begin(), kRedraw.end(), *line) == kRedraw.end())
            result.push_back(*line);
    return result;
}

class Gizmoshow : public ::testing::Test {
protected:
    void start() {
        launch({});
        // Drawn for the Expose it sends itself and for the server's.
        ASSERT_TRUE(program->wait_for_line("Drawing widget 2"));
        ASSERT_TRUE(program->wait_for_line("Drawing widget 2"));
    }

    // Returns once its window is mapped.
    void launch(const bench::Program::Options& options) {
        x.warm_up();
        program = std::make_unique<bench::Program>(bench::program_path("gizmoshow"),
                                                   bench::Environment::for_display(server), options);
        window = x.wait_for_window_of(program->pid());
    }

    // The labels and the button in the server's default font.
    bench::Image expected_picture() {
        const uint32_t white = x.screen()->white_pixel;
        const uint32_t black = x.screen()->black_pixel;
        bench::ReferenceDrawing reference(x, 400, 300, black, white);
        reference.set_foreground(white);
        reference.fill_rectangle(50, 50, 200, 30);
        reference.fill_rectangle(50, 100, 200, 30);
        reference.fill_rectangle(150, 150, 100, 30);
        reference.set_foreground(black);
        reference.poly_text_8(55, 70, "Привет, мир!");
        // "שלום" turned around byte by byte.
        reference.poly_text_8(55, 120, "\x9D\xD7\x95\xD7\x9C\xD7\xA9\xD7");
        reference.poly_text_8(160, 170, "Click Me");
        return reference.image();
    }

    void expect_geometry_where_created() {
        const bench::Geometry geometry = x.geometry(window);
        EXPECT_EQ((std::vector<int>{geometry.x, geometry.y, geometry.width, geometry.height,
                                    geometry.border}),
                  (std::vector<int>{100, 100, 400, 300, 1}));
    }

    void expect_clean_exit() {
        EXPECT_EQ(program->wait_exit(), 0);
        EXPECT_EQ(program->stderr_text(), "");
    }

    bench::XServer server;
    bench::XClient x{server};
    std::unique_ptr<bench::Program> program;
    xcb_window_t window = 0;
};

TEST_F(Gizmoshow, StartsStepByStepDrawsTwiceAndEndsOnTheCloseRequest) {
    start();
    // No window manager moves it: the window stands where it was created,
    // and it has no title.
    expect_geometry_where_created();
    EXPECT_EQ(x.name(window), "");
    x.send_delete_window(window);
    expect_clean_exit();
    EXPECT_EQ(program->stdout_lines(), joined({kStartup, kRedraw, kRedraw, kClosed}));
}

TEST_F(Gizmoshow, PressesOfAnyButtonInsideTheButtonClickIt) {
    struct Press {
        int x, y;
        uint8_t button;
        bool clicks;
    };
    // The button covers (150, 150) to (250, 180), edges included.
    const Press presses[] = {
        {150, 150, 1, true},  {250, 180, 1, true},  {200, 165, 1, true},
        {149, 165, 1, false}, {251, 165, 1, false}, {200, 149, 1, false},
        {200, 181, 1, false}, {200, 165, 2, true},  {200, 165, 3, true},
        {200, 165, 4, true},  {200, 165, 5, true},  {10, 10, 1, false},
    };
    start();
    Lines expected;
    for (const Press& press : presses) {
        SCOPED_TRACE(::testing::Message() << "button " << int(press.button) << " at " << press.x
                                          << "," << press.y);
        x.click(window, press.x, press.y, press.button);
        ASSERT_TRUE(program->wait_for_line(press.clicks ? kClicked : kPress));
        expected.push_back(kPress);
        if (press.clicks)
            expected.push_back(kClicked);
    }
    // With the pointer inside, keys reach the window and write nothing.
    x.move_pointer(window, 10, 10);
    x.key(38);
    x.key(9);
    x.send_delete_window(window);
    expect_clean_exit();
    expected.insert(expected.end(), kClosed.begin(), kClosed.end());
    EXPECT_EQ(reactions(*program), expected);
}

TEST_F(Gizmoshow, DrawsItsTextsAsTheirBytesInTheServerFont) {
    start();
    const bench::Image expected = expected_picture();
    // The drawing reaches the server with the flush after the lines.
    const bench::Image shown = x.wait_for_image(window, 0, 0, expected);
    EXPECT_EQ(shown.differences(expected), 0);
    for (int y : {60, 110, 160})   // a glyph in each of the three texts
        EXPECT_GT(x.get_image(window, 50, y, 200, 20).count(0x000000), 0) << "at y " << y;
    if (HasFailure())
        shown.save_png(::testing::TempDir() + "gizmoshow-shown.png");
}

// A launcher that closes standard output leaves descriptor 1 free, and no
// connection may take it: the window, its picture and the ending are
// those of a run whose lines go to /dev/null.
TEST_F(Gizmoshow, ShowsTheSameWindowAndPictureWithItsOutputClosed) {
    launch(bench::Program::Options::with_output_closed());
    expect_geometry_where_created();
    const bench::Image expected = expected_picture();
    EXPECT_EQ(x.wait_for_image(window, 0, 0, expected).differences(expected), 0);

    x.send_delete_window(window);
    expect_clean_exit();
    EXPECT_EQ(program->stdout_text(), "");
}

TEST(GizmoshowWithWindowManager, WindowManagerCloseEndsItCleanly) {
    bench::XServer server;
    bench::WindowManager wm(server);
    bench::XClient x(server);
    x.warm_up();
    bench::Program program(bench::program_path("gizmoshow"),
                           bench::Environment::for_display(server));
    const xcb_window_t window = x.wait_for_window_of(program.pid());
    ASSERT_TRUE(program.wait_for_line("Drawing widget 2"));
    x.click(window, 200, 165);
    ASSERT_TRUE(program.wait_for_line(kClicked));

    char id[16];
    std::snprintf(id, sizeof id, "0x%08x", window);
    wm.wmctrl({"-i", "-c", id});
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(reactions(program), joined({{kPress, kClicked}, kClosed}));
    EXPECT_EQ(program.stderr_text(), "");
}

// The loop sees a broken connection either in its wait or, when the break
// comes while it still flushes a redraw, at the top of its next round; the
// ending that follows is the same.
void expect_lost_connection_ending(const bench::Program& program) {
    const Lines lines = reactions(program);
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0], ::testing::AnyOf("Error: Unable to get event",
                                           "Error: Connection to X server lost"));
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()),
              (Lines{"Exiting event loop", "Cleaning up...", "Cleanup complete"}));
}

TEST_F(Gizmoshow, LostConnectionEndsTheLoopAndCleansUp) {
    start();
    x.kill_client(window);
    expect_clean_exit();
    expect_lost_connection_ending(*program);
}

TEST_F(Gizmoshow, StoppedServerEndsTheLoopAndCleansUp) {
    start();
    server.stop();
    expect_clean_exit();
    expect_lost_connection_ending(*program);
}

TEST(GizmoshowDrawFault, KitErrorsEndItWithExitCode1AndOthersWith217) {
    struct Fault {
        const char* kind;
        Lines last_lines;
        int exit_code;
        std::string reported_error;   // the unhandled-error report's second line
    };
    // The first label's text raises; nothing is cleaned up either way.
    const Lines drawing = {"Expose event received, redrawing window...", "Drawing widget 0"};
    const Fault faults[] = {
        {"range", joined({drawing, {"An error occurred: Range check error"}}), 1, ""},
        {"memory", joined({drawing, {"An error occurred: Out of memory"}}), 1, ""},
        {"foreign", drawing, 217, "std::runtime_error: not one of the kit's errors"},
    };
    bench::XServer server;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.kind);
        bench::Environment environment = bench::Environment::for_display(server);
        environment.set("LD_PRELOAD", GIZMOSHOW_DRAW_FAULT_LIBRARY)
            .set("GIZMOSHOW_DRAW_FAULT", fault.kind)
            // The preloaded library comes before the sanitizers' run-time.
            .set("ASAN_OPTIONS", "verify_asan_link_order=0");
        bench::Program program(bench::program_path("gizmoshow"), environment);
        EXPECT_EQ(program.wait_exit(), fault.exit_code);
        EXPECT_EQ(program.stdout_lines(), joined({kStartup, fault.last_lines}));
        const Lines report = program.stderr_lines();
        if (fault.reported_error.empty()) {
            EXPECT_EQ(report, Lines{});
        } else {
            ASSERT_GE(report.size(), 2u);
            EXPECT_EQ(report[0].rfind("An unhandled exception occurred at $", 0), 0u) << report[0];
            EXPECT_EQ(report[1], fault.reported_error);
        }
    }
}

TEST(GizmoshowWithoutServer, ReportsTheConnectionAndExits1) {
    // The bench's servers take the lowest free display numbers, so none of
    // the tests running beside this one listens on :65000.
    const bench::Environment environments[] = {
        bench::Environment::minimal(),
        bench::Environment::minimal().set("DISPLAY", ":65000"),
    };
    for (const bench::Environment& environment : environments) {
        SCOPED_TRACE("DISPLAY " + environment.get("DISPLAY").value_or("unset"));
        bench::RunResult result = bench::run(bench::program_path("gizmoshow"), {}, environment);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out,
                  "Setting locale...\nConnecting to X server...\n"
                  "Error: Unable to connect to X server\n");
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
