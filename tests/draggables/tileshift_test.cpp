// tileshift: four "Drag me" windows, the drag trace, two mouse buttons,
// and captions coming back where one window uncovers another.
#include <gtest/gtest.h>

#include "drag_bench.h"

namespace {

using namespace dragtest;

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
const At ORIGINS[] = {{50, 50}, {200, 50}, {50, 100}, {200, 100}};

class Tileshift : public ::testing::Test {
protected:
    DragBench run{bench::program_path("tileshift"), 4};

    bool caption_shown(xcb_window_t button) {
        bench::ReferenceDrawing reference(run.x(), 50, 15, BLACK, WHITE);
        reference.image_text_8(6, 12, "Drag me");
        return run.wait_image(button, 0, 0, reference.image());
    }
};

TEST_F(Tileshift, FourCaptionedWindowsAreRegistered) {
    ASSERT_TRUE(run.wait_registrations());
    const auto lines = run.program().stdout_lines();
    ASSERT_GE(lines.size(), 4u);
    for (int slot = 0; slot < 4; ++slot) {
        const xcb_window_t button = run.buttons()[slot];
        const bench::Geometry g = run.x().geometry(button);
        EXPECT_EQ(lines[slot], registration_line(button, slot));
        EXPECT_EQ((At{g.x, g.y}), ORIGINS[slot]);
        EXPECT_EQ((At{g.width, g.height}), (At{50, 15}));
        EXPECT_EQ(g.border, 1);
        EXPECT_TRUE(caption_shown(button)) << "slot " << slot;
    }
}

// Slot 2, above slot 0 in the stacking order, is dragged up onto slot 0
// and then down past its own place: the trace shows each step with the
// pointer relative to the window before the move, the uncovered window
// gets its caption back and the main window is plain white where slot 2
// was.
TEST_F(Tileshift, DragTracesEveryStepAndUncoversAnotherWindow) {
    const xcb_window_t dragged = run.buttons()[2];
    const xcb_window_t covered = run.buttons()[0];
    const std::string id = std::to_string(dragged);

    // A press on the main window is not traced and starts no drag.
    run.pointer_to({150, 250});
    run.x().press(1);
    run.pointer_to({160, 260});
    run.x().release(1);

    run.press_on(dragged, 5, 5);
    const At pressed = run.inside(dragged, 5, 5);
    ASSERT_TRUE(run.step({pressed.x, pressed.y - 50}, dragged, {50, 50}));
    ASSERT_TRUE(run.step({pressed.x, pressed.y + 100}, dragged, {50, 200}));
    run.x().release(1);
    ASSERT_TRUE(run.program().wait_for_line("release: " + id));

    EXPECT_EQ(run.lines_from("press:"),
              (std::vector<std::string>{"press: " + id, "motion: " + id + "; x:5, y:-45",
                                        "motion: " + id + "; x:5, y:155", "release: " + id}));
    EXPECT_EQ(run.program().stdout_lines().size(), 4u + 4u);
    EXPECT_TRUE(caption_shown(covered));
    EXPECT_EQ(run.x().get_image(run.window(), 50, 100, 52, 17).count(WHITE), 52 * 17);
}

}  // namespace
