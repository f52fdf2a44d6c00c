// paneshift: one sub-window dragged without a word, any release ending the
// drag, the caption drawn again on every exposure.
#include <gtest/gtest.h>

#include "drag_bench.h"

namespace {

using namespace dragtest;

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;

class Paneshift : public ::testing::Test {
protected:
    DragBench run{bench::program_path("paneshift"), 1};
    xcb_window_t pane() const { return run.buttons()[0]; }

    bench::Image caption() {
        bench::ReferenceDrawing reference(run.x(), 50, 15, BLACK, WHITE);
        reference.image_text_8(6, 12, "Drag me");
        return reference.image();
    }
};

TEST_F(Paneshift, DragMovesThePaneSilently) {
    const bench::Geometry g = run.x().geometry(pane());
    EXPECT_EQ((At{g.x, g.y}), (At{0, 0}));
    EXPECT_EQ((At{g.width, g.height}), (At{50, 15}));
    EXPECT_EQ(g.border, 1);
    EXPECT_TRUE(run.wait_image(pane(), 0, 0, caption()));

    run.press_on(pane(), 10, 5);
    const At pressed = run.inside(pane(), 10, 5);
    ASSERT_TRUE(run.step({pressed.x + 30, pressed.y + 40}, pane(), {30, 40}));
    ASSERT_TRUE(run.step({pressed.x + 60, pressed.y + 80}, pane(), {60, 80}));
    run.x().release(1);
    EXPECT_EQ(run.program().stdout_text(), "");

    run.end(Ending::KeyOnMainWindow);
    EXPECT_EQ(run.program().wait_exit(), 0);
    EXPECT_EQ(run.program().stdout_text(), "bye!\n");
}

TEST_F(Paneshift, PressOutsideThePaneStartsNoDrag) {
    run.pointer_to({150, 150});
    run.x().press(1);
    run.pointer_to({200, 220});
    run.x().release(1);

    run.press_on(pane(), 10, 5);
    const At pressed = run.inside(pane(), 10, 5);
    // Had the first drag moved the pane, it would not land here.
    ASSERT_TRUE(run.step({pressed.x + 7, pressed.y + 9}, pane(), {7, 9}));
}

TEST_F(Paneshift, ReleasingEitherOfTwoMouseButtonsEndsTheDrag) {
    run.press_on(pane(), 10, 5, 1);
    run.x().press(2);
    const At pressed = run.inside(pane(), 10, 5);
    ASSERT_TRUE(run.step({pressed.x + 20, pressed.y + 20}, pane(), {20, 20}));
    run.x().release(2);
    run.pointer_to({pressed.x + 50, pressed.y + 60});   // moves nothing
    run.x().release(1);

    // A new drag from where the pane was left: it starts from (20, 20).
    run.press_on(pane(), 10, 5);
    const At again = run.inside(pane(), 10, 5);
    ASSERT_TRUE(run.step({again.x + 5, again.y + 5}, pane(), {25, 25}));
}

TEST_F(Paneshift, PaneMayBeDraggedPastTheTopLeftCorner) {
    run.press_on(pane(), 10, 5);
    ASSERT_TRUE(run.step({6, 3}, pane(), {-5, -3}));
}

// The test wipes the caption off the pane, then exposes only a corner of
// the main window: the program draws the caption into the pane again.
TEST_F(Paneshift, ExposureOfTheMainWindowRedrawsTheCaption) {
    ASSERT_TRUE(run.wait_image(pane(), 0, 0, caption()));
    xcb_connection_t* x = run.x().connection();
    // Cleared again should an exposure still on its way redraw it first.
    ASSERT_TRUE(run.x().wait_until([&] {
        xcb_clear_area(x, 0, pane(), 0, 0, 0, 0);
        run.x().sync();
        return run.x().get_image(pane()).count(WHITE) == 50 * 15;
    }));

    xcb_destroy_window(x, run.cover({200, 200}, 50, 50));
    run.x().sync();

    EXPECT_TRUE(run.wait_image(pane(), 0, 0, caption()));
}

}  // namespace
