// knobpush: its start-up lines, the drag rule of its three controls, its
// read-outs compared with the same text drawn by the test, and its end.
#include <gtest/gtest.h>

#include "drag_bench.h"

namespace {

using namespace dragtest;

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
const std::string CAPTION_LINE = "xcb_poly_text_8: ";

enum Slot { FREE = 0, X_SLIDER = 1, Y_SLIDER = 2 };

class Knobpush : public ::testing::Test {
protected:
    DragBench run{bench::program_path("knobpush"), 3};

    xcb_window_t control(Slot slot) const { return run.buttons()[slot]; }

    // Presses at `grip` inside the control and moves the pointer by
    // `distance` in `steps` equal steps, each waited for; the control is
    // expected to follow on the axes that `moved` names.
    void drag(Slot slot, At grip, At distance, int steps, At moved) {
        const xcb_window_t button = control(slot);
        const At start = run.position(button);
        const At pressed = run.inside(button, grip.x, grip.y);
        run.press_on(button, grip.x, grip.y);
        for (int i = 1; i <= steps; ++i) {
            const At shift{distance.x * i / steps, distance.y * i / steps};
            const At pointer{pressed.x + shift.x, pressed.y + shift.y};
            const At expected{start.x + shift.x * moved.x, start.y + shift.y * moved.y};
            ASSERT_TRUE(run.step(pointer, button, expected)) << "step " << i;
        }
        run.x().release(1);
    }

    // A ConfigureNotify as a window manager sends it, reporting a size
    // that the window does not really have.
    void report_size(uint16_t width, uint16_t height) {
        run.report_configure(run.window(), {.width = width, .height = height});
    }

    void resize_main_window(uint32_t width) {
        const uint32_t values[] = {width};
        xcb_configure_window(run.x().connection(), run.window(), XCB_CONFIG_WINDOW_WIDTH, values);
        run.x().sync();
    }
};

TEST_F(Knobpush, StartsWithNumberedLinesAroundTheRegistrations) {
    ASSERT_TRUE(run.program().wait_for_line("5"));
    const auto lines = run.program().stdout_lines();
    const std::vector<std::string> start{
        "1", registration_line(control(FREE), 0),     "2",
        registration_line(control(X_SLIDER), 1),      "3",
        registration_line(control(Y_SLIDER), 2),     "4", "5"};
    ASSERT_GE(lines.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + start.size()), start);
}

// The background pixmap is white before the window first shows it, also
// when no window manager delays the mapping.
TEST_F(Knobpush, MainWindowShowsAWhiteBackground) {
    EXPECT_EQ(run.x().get_image(run.window(), 0, 150, 300, 150).count(WHITE), 300 * 150);
}

struct AxisCase {
    const char* name;
    Slot slot;
    At moved;          // 1 on each axis the control follows
    const char* kind_line;
};

void PrintTo(const AxisCase& c, std::ostream* out) {
    *out << c.name;
}

class KnobpushAxes : public Knobpush, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(KnobpushAxes, DiagonalDragMovesTheControlOnItsAxes) {
    const AxisCase& c = GetParam();
    const At start = run.position(control(c.slot));
    drag(c.slot, {10, 5}, {30, 45}, 1, c.moved);
    const std::string origin = std::to_string(start.x) + ", " + std::to_string(start.y);
    ASSERT_TRUE(run.program().wait_for_line(c.kind_line));
    EXPECT_EQ(run.lines_from("Dragging", CAPTION_LINE),
              (std::vector<std::string>{"Dragging button " + std::to_string(c.slot) +
                                            ": origin=(" + origin +
                                            "), offset=(10, 5), event_x=40, event_y=50",
                                        "IF", c.kind_line}));
}

INSTANTIATE_TEST_SUITE_P(Controls, KnobpushAxes,
                         ::testing::Values(AxisCase{"Free", FREE, {1, 1}, "DRAGGABLE:"},
                                           AxisCase{"XSlider", X_SLIDER, {1, 0}, "DRAGGABLE_X:"},
                                           AxisCase{"YSlider", Y_SLIDER, {0, 1}, "DRAGGABLE_Y:"}),
                         [](const auto& info) { return info.param.name; });

struct ReadoutCase {
    const char* name;
    Slot slot;
    At grip;
    At distance;
    int steps;         // small enough that the pointer never leaves the grip's side
    uint32_t window_width;   // 0: as created
    const char* text;
};

void PrintTo(const ReadoutCase& c, std::ostream* out) {
    *out << c.text;
}

class KnobpushReadout : public Knobpush, public ::testing::WithParamInterface<ReadoutCase> {};

// The read-out places sit side by side along the top edge: 80 x 40 each,
// text baseline 20.
int place_of(Slot slot) {
    switch (slot) {
    case FREE:
        return 20;
    case X_SLIDER:
        return 100;
    case Y_SLIDER:
        return 180;
    }
    return 0;
}

At axes_of(Slot slot) {
    switch (slot) {
    case X_SLIDER:
        return {1, 0};
    case Y_SLIDER:
        return {0, 1};
    default:
        return {1, 1};
    }
}

// Without a window manager no ConfigureNotify reaches the main window
// unless the test resizes it, so most cases also cover the read-outs
// made before the window's size was reported.
TEST_P(KnobpushReadout, ShowsThePercentageOfTheWindowSize) {
    const ReadoutCase& c = GetParam();
    if (c.window_width != 0)
        resize_main_window(c.window_width);
    drag(c.slot, c.grip, c.distance, c.steps, axes_of(c.slot));

    bench::ReferenceDrawing reference(run.x(), 80, 40, BLACK, WHITE);
    reference.image_text_8(0, 20, c.text);
    EXPECT_TRUE(run.wait_image(run.window(), place_of(c.slot), 0, reference.image()));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, KnobpushReadout,
    ::testing::Values(
        ReadoutCase{"FreeAt60And90", FREE, {10, 5}, {10, 40}, 1, 0, "xy:20,30"},
        ReadoutCase{"XAt150", X_SLIDER, {45, 5}, {-50, 0}, 2, 0, "x:50"},
        ReadoutCase{"YAt150", Y_SLIDER, {10, 5}, {0, 50}, 1, 0, "y:50"},
        ReadoutCase{"XAt299DropsTheRemainder", X_SLIDER, {10, 5}, {99, 0}, 1, 0, "x:99"},
        ReadoutCase{"XAt450BeyondTheEdge", X_SLIDER, {10, 5}, {250, 0}, 2, 0, "x:150"},
        ReadoutCase{"XAt150In600Wide", X_SLIDER, {45, 5}, {-50, 0}, 2, 600, "x:25"}),
    [](const auto& info) { return info.param.name; });

// In a window reported 1 x 1 the free button's read-out grows past the 14
// characters that the read-out places were laid out for; it is shown
// whole, running on into the next place, rather than cut.
TEST_F(Knobpush, LongReadoutIsShownWhole) {
    report_size(1, 1);
    drag(FREE, {10, 5}, {950, 50}, 5, {1, 1});   // to origin (1000, 100)

    bench::ReferenceDrawing reference(run.x(), 120, 40, BLACK, WHITE);
    reference.image_text_8(0, 20, "xy:100000,10000");
    EXPECT_TRUE(run.wait_image(run.window(), 20, 0, reference.image()));
}

TEST_F(Knobpush, ReadoutsDoNotOverlap) {
    drag(FREE, {10, 5}, {10, 40}, 1, {1, 1});
    drag(X_SLIDER, {10, 5}, {99, 0}, 1, {1, 0});
    drag(Y_SLIDER, {10, 5}, {0, 50}, 1, {0, 1});

    bench::ReferenceDrawing reference(run.x(), 240, 40, BLACK, WHITE);
    reference.image_text_8(0, 20, "xy:20,30");
    reference.image_text_8(80, 20, "x:99");
    reference.image_text_8(160, 20, "y:50");
    EXPECT_TRUE(run.wait_image(run.window(), 20, 0, reference.image()));
}

}  // namespace
