// shapeshow as a process: its five tables of shapes against the same
// requests drawn into a pixmap, the events it names and how it ends.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "x_relay.h"
#include "xcbwin_helpers.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kSize = 150;

void draw_expected_shapes(xcb_connection_t* c, xcb_drawable_t d, xcb_gcontext_t gc) {
    const xcb_point_t points[] = {{10, 10}, {10, 20}, {20, 10}, {20, 20}};
    xcb_poly_point(c, XCB_COORD_MODE_ORIGIN, d, gc, 4, points);
    // The relative poly-line, written out in absolute coordinates.
    const xcb_point_t polyline[] = {{50, 10}, {55, 30}, {80, 10}, {90, 20}};
    xcb_poly_line(c, XCB_COORD_MODE_ORIGIN, d, gc, 4, polyline);
    const xcb_segment_t segments[] = {{100, 10, 140, 30}, {110, 25, 130, 60}};
    xcb_poly_segment(c, d, gc, 2, segments);
    const xcb_rectangle_t rectangles[] = {{10, 50, 40, 20}, {80, 50, 10, 40}};
    xcb_poly_rectangle(c, d, gc, 2, rectangles);
    const xcb_arc_t arcs[] = {{10, 100, 60, 40, 0, 5760}, {90, 100, 55, 40, 0, 17280}};
    xcb_poly_arc(c, d, gc, 2, arcs);
}

class Shapeshow : public probes_test::ProgramOnServer {
protected:
    xcb_window_t start() { return start_program("shapeshow"); }

    bench::Image expected_picture() {
        bench::ReferenceDrawing reference(FClient, kSize, kSize, 0x000000, 0xFFFFFF);
        reference.draw(draw_expected_shapes);
        return reference.image();
    }

    // Nothing in the output marks a finished drawing: the pixels do.
    ::testing::AssertionResult shows_the_shapes(xcb_window_t window) {
        return probes_test::wait_until_shows(FClient, window, expected_picture());
    }
};

TEST_F(Shapeshow, DrawsItsFiveTablesSilentlyInItsWindow) {
    xcb_window_t window = start();
    EXPECT_TRUE(shows_the_shapes(window));
    probes_test::expect_geometry(FClient, window, {0, 0, kSize, kSize, 10});
    EXPECT_GT(expected_picture().count(0x000000), 0);
    EXPECT_EQ(FProgram->stdout_text(), "");
    EXPECT_TRUE(FProgram->running());
}

TEST_F(Shapeshow, NamesEveryEventButExposeAndRedrawsOnASentExpose) {
    FClient.warm_up();
    xcb_window_t window = start();
    ASSERT_TRUE(shows_the_shapes(window));

    // The key is not selected: the first line is the sent message's.
    FClient.move_pointer(window, 20, 20);
    FClient.key(38);
    probes_test::send_client_message(FClient, window);
    ASSERT_TRUE(FProgram->wait_for_line("Unknown event type: 33"));
    EXPECT_EQ(FProgram->stdout_lines(), Lines{"Unknown event type: 33"});

    xcb_clear_area(FClient.connection(), 0, window, 0, 0, 0, 0);
    FClient.sync();
    ASSERT_EQ(FClient.get_image(window, 0, 0, kSize, kSize).count(0xFFFFFF), kSize * kSize);
    probes_test::send_expose(FClient, window);
    EXPECT_TRUE(shows_the_shapes(window));

    // Without its graphics context each of the five requests is refused,
    // and each refusal reaches the loop as an event of code 0.
    probes_test::free_foreign_gc(FClient, probes_test::only_fontable_of_client(FClient, window));
    probes_test::send_expose(FClient, window);
    ASSERT_TRUE(probes_test::wait_for_lines(*FProgram, Lines(5, "Unknown event type: 0")));

    FClient.kill_client(window);
    EXPECT_EQ(FProgram->wait_exit(), 0);
    Lines expected{"Unknown event type: 33"};
    expected.insert(expected.end(), 5, "Unknown event type: 0");
    expected.push_back("Error: Unable to get event");
    EXPECT_EQ(FProgram->stdout_lines(), expected);
    EXPECT_EQ(FProgram->stderr_text(), "");
}

// The window names no close protocol, so the window manager's close
// drops the program's connection, and that ends it.
TEST_F(Shapeshow, EndsWhenTheWindowManagerClosesIt) {
    bench::WindowManager window_manager(FServer);
    xcb_window_t window = start();
    ASSERT_TRUE(shows_the_shapes(window));
    std::ostringstream id;
    id << "-i -c 0x" << std::hex << window;
    window_manager.wmctrl(id.str());
    EXPECT_EQ(FProgram->wait_exit(), 0);
    EXPECT_EQ(FProgram->stdout_lines(), Lines{"Error: Unable to get event"});
}

TEST(ShapeshowWithoutScreens, ReportsTheMissingScreenAndEnds) {
    bench::XServer server;
    probes_test::XRelay relay(server, probes_test::XRelay::Faults::without_screens());
    bench::RunResult result =
        bench::run(bench::program_path("shapeshow"), {}, relay.environment());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Error: Unable to get screen\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace
