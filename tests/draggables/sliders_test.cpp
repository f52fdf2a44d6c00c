// The draggable button table, driven through a program that fills it with
// free buttons on a grid: slot i at (10 + (i % 5) * 55, 10 + (i / 5) * 25),
// each 50 x 20 inside a 1-pixel border, whose action prints "action <i>".
#include <gtest/gtest.h>

#include "drag_bench.h"

namespace {

using namespace dragtest;

// Line the program prints when it refuses a drag step; the tests count it to tell refused motions
// from accepted ones.
const std::string REFUSED = "Error: Invalid origin, offset, or event coordinates";
// Prefix of the line printed each time a caption is drawn; lines_from skips these, since redraws
// can fall between the drag lines.
const std::string CAPTION_LINE = "xcb_poly_text_8: ";
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;

std::string driver() {
    return bench::test_program_path("sliders_driver");
}

// The caption is always passed, so an empty string reaches the driver as an empty caption rather
// than its default.
std::vector<std::string> args(int count, const std::string& caption = "b") {
    return {std::to_string(count), caption};
}

// Twenty buttons make four rows of five; slot 19 sits at (10 + 4 * 55, 10 + 3 * 25) = (230, 85).
TEST(SlidersTable, TwentyButtonsFillEverySlot) {
    DragBench run(driver(), 20, args(20));
    ASSERT_TRUE(run.wait_registrations());
    const auto lines = run.program().stdout_lines();
    ASSERT_GE(lines.size(), 20u);
    // The registration lines come first, one per slot in creation order, so output line i belongs
    // to slot i.
    for (int slot = 0; slot < 20; ++slot)
        EXPECT_EQ(lines[slot], registration_line(run.buttons()[slot], slot));
    run.end(Ending::KeyOnMainWindow);
    EXPECT_EQ(run.program().wait_exit(), 0);
    // lines_from returns everything from "bye!" on, so this also checks that nothing follows it.
    EXPECT_EQ(run.lines_from("bye!"), std::vector<std::string>{"bye!"});
}

// Runs the driver without DragBench, because the program is expected to exit on its own before
// reaching its loop.
TEST(SlidersTable, TwentyFirstRegistrationEndsTheProgram) {
    bench::XServer server;
    const bench::RunResult result =
        bench::run(driver(), args(21), bench::Environment::for_display(server));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    // The twentieth registration takes slot 19, and the refusal of the twenty-first must be the
    // last output line.
    const std::string last_registration = " to 19\ncan't allocate button, out of space\n";
    ASSERT_GE(result.out.size(), last_registration.size());
    EXPECT_TRUE(result.out.ends_with(last_registration)) << result.out;
    // With no "bye!", the exit came from the failed allocation and not from the end of the loop.
    EXPECT_EQ(result.out.find("bye!"), std::string::npos);
}

TEST(SlidersDrag, StepMovesByThePointerDistanceAndCallsTheAction) {
    DragBench run(driver(), 3, args(3));
    // Slot 2 is at x = 10 + 2 * 55 = 120. Moving from inside (10, 5) to inside (14, 9) shifts the
    // pointer by (4, 4), so the origin becomes (124, 14).
    const xcb_window_t button = run.buttons()[2];   // slot 2 at (120, 10)
    run.press_on(button, 10, 5);
    ASSERT_TRUE(run.step(run.inside(button, 14, 9), button, {124, 14}));
    ASSERT_TRUE(run.program().wait_for_line("action 2"));
    EXPECT_EQ(run.lines_from("Dragging", CAPTION_LINE),
              (std::vector<std::string>{
                  "Dragging button 2: origin=(120, 10), offset=(10, 5), event_x=14, event_y=9",
                  "IF", "DRAGGABLE:", "action 2"}));
    run.x().release(1);
}

TEST(SlidersDrag, PressOutsideEveryButtonStartsNoDrag) {
    DragBench run(driver(), 1, args(1));
    const xcb_window_t button = run.buttons()[0];
    // (250, 250) is far outside the only button, which covers (10, 10) to (61, 31) with its
    // border.
    run.pointer_to({250, 250});
    run.x().press(1);
    run.pointer_to({260, 270});
    run.x().release(1);

    run.press_on(button, 10, 5);
    ASSERT_TRUE(run.step(run.inside(button, 12, 5), button, {12, 10}));
    ASSERT_TRUE(run.program().wait_for_line("action 0"));
    // The later drag yields exactly one "Dragging" line and one action, so the earlier press and
    // motion produced none.
    EXPECT_EQ(run.count_lines("Dragging"), 1u);
    EXPECT_EQ(run.count_lines("action"), 1u);
}

TEST(SlidersDrag, PointerLeftOfOrAboveTheButtonIsRefusedUntilItComesBack) {
    DragBench run(driver(), 1, args(1));
    const xcb_window_t button = run.buttons()[0];   // inside starts at (11, 11)
    // The pointer is at (16, 16). Then (8, 30) lies left of the inner edge at x = 11, and (30, 8)
    // lies above the inner edge at y = 11.
    run.press_on(button, 5, 5);

    for (const At outside : {At{8, 30}, At{30, 8}}) {
        run.pointer_to(outside);
        ASSERT_TRUE(run.program().wait_for_line(REFUSED));
        EXPECT_EQ(run.position(button), (At{10, 10}));
    }
    // The pointer moved (4, 14) from the press, so the origin becomes (10 + 4, 10 + 14) = (14,
    // 24).
    ASSERT_TRUE(run.step({20, 30}, button, {14, 24}));
    ASSERT_TRUE(run.program().wait_for_line("action 0"));
    EXPECT_EQ(run.count_lines("action"), 1u);
    // One refusal for each of the two outside points; the accepted step adds none.
    EXPECT_EQ(run.count_lines(REFUSED), 2u);
}

TEST(SlidersDrag, StepPastTheLeftEdgeIsRefusedAndTheNextValidOneMoves) {
    DragBench run(driver(), 1, args(1));
    const xcb_window_t button = run.buttons()[0];
    run.press_on(button, 30, 5);   // pointer at (41, 16)

    run.pointer_to({26, 16});      // event_x 15: origin 10 + 15 - 30 < 0
    ASSERT_TRUE(run.program().wait_for_line(REFUSED));
    EXPECT_EQ(run.position(button), (At{10, 10}));

    // event_x = 31 - 11 = 20, so the origin is 10 + 20 - 30 = 0, which is accepted.
    ASSERT_TRUE(run.step({31, 16}, button, {0, 10}));   // origin exactly 0
    ASSERT_TRUE(run.step({36, 16}, button, {5, 10}));
    EXPECT_TRUE(run.program().wait_for_line("action 0"));
    EXPECT_TRUE(run.program().wait_for_line("action 0"));
    EXPECT_EQ(run.count_lines(REFUSED), 1u);
}

// A press on the left border reports x = -1; the drag takes hold of the
// button's top-left inner corner on that axis.
TEST(SlidersDrag, PressOnTheBorderGrabsTheInnerCorner) {
    DragBench run(driver(), 1, args(1));
    const xcb_window_t button = run.buttons()[0];
    // x = 10 is the border column, one pixel left of the inner area, so the press reports x = -1
    // and the drag records offset 0.
    run.pointer_to({10, 16});
    run.x().press(1);
    // event_x = 16 - 11 = 5, so the origin is 10 + 5 - 0 = 15 while y stays 10.
    ASSERT_TRUE(run.step({16, 16}, button, {15, 10}));
    EXPECT_EQ(run.program().wait_for_line_starting("Dragging"),
              "Dragging button 0: origin=(10, 10), offset=(0, 5), event_x=5, event_y=5");
}

TEST(SlidersCaption, LongCaptionIsCutToNinetyNineCharacters) {
    std::string caption;
    // Produces 120 characters cycling through "a" to "z"; only the first 99 are expected to
    // survive.
    for (int i = 0; i < 120; ++i)
        caption.push_back(static_cast<char>('a' + i % 26));
    const std::string kept = caption.substr(0, 99);
    DragBench run(driver(), 1, args(1, caption));

    const auto line = run.program().wait_for_line_starting(CAPTION_LINE);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(", string_len=99, b^.id=" + std::to_string(run.buttons()[0]) + ", gc="),
              std::string::npos)
        << *line;
    EXPECT_TRUE(line->ends_with(", Byte(b^.label_orig)=10, b^.label_=" + kept)) << *line;

    bench::ReferenceDrawing reference(run.x(), 50, 20, BLACK, WHITE);
    // Only the part of the kept text that fits in the 50 x 20 inner area is compared.
    reference.poly_text_8(0, 10, kept);
    EXPECT_TRUE(run.wait_image(run.buttons()[0], 0, 0, reference.image()));
}

TEST(SlidersCaption, EmptyCaptionDrawsAndPrintsNothing) {
    DragBench run(driver(), 1, args(1, ""));
    const xcb_window_t button = run.buttons()[0];
    // The first exposure came before the drag step, so it has been handled.
    run.press_on(button, 10, 5);
    ASSERT_TRUE(run.step(run.inside(button, 11, 5), button, {11, 10}));
    ASSERT_TRUE(run.program().wait_for_line("action 0"));
    EXPECT_EQ(run.count_lines(CAPTION_LINE), 0u);
    // All 50 x 20 inner pixels stay white: nothing was drawn.
    EXPECT_EQ(run.x().get_image(button).count(WHITE), 50 * 20);
}

// Takes the test's `cover` away and counts the Expose events that
// `watched` gets for it, up to the one that says no more follow.
int exposures_when_destroying(bench::XClient& client, xcb_window_t cover, xcb_window_t watched) {
    xcb_connection_t* x = client.connection();
    const uint32_t exposure = XCB_EVENT_MASK_EXPOSURE;
    // Selecting Expose on the test's own connection, before the destroy, makes sure the test
    // receives every event of the series.
    xcb_change_window_attributes(x, watched, XCB_CW_EVENT_MASK, &exposure);
    xcb_destroy_window(x, cover);
    xcb_flush(x);
    for (int exposures = 0;;) {
        bench::XReply<xcb_generic_event_t> event(xcb_wait_for_event(x), &std::free);
        // A null event means the connection failed; the count so far is returned.
        if (!event)
            return exposures;
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event.get());
        // 0x7F strips the flag that marks sent events, so those are counted too.
        if ((event->response_type & 0x7F) != XCB_EXPOSE || expose->window != watched)
            continue;
        ++exposures;
        // count 0 marks the last Expose of the series.
        if (expose->count == 0)
            return exposures;
    }
}

TEST(SlidersCaption, EveryExposeOfAButtonRedrawsTheCaptionAndOfTheMainWindowNothing) {
    DragBench run(driver(), 1, args(1));
    const xcb_window_t button = run.buttons()[0];   // at (10, 10), 52 x 22 with its border
    ASSERT_TRUE(run.program().wait_for_line_starting(CAPTION_LINE));

    // Only the main window is exposed here; the drag step that follows
    // shows that the program has handled that exposure.
    const xcb_window_t below = run.cover({150, 150}, 100, 100);
    xcb_destroy_window(run.x().connection(), below);
    run.x().sync();
    run.press_on(button, 10, 5);
    ASSERT_TRUE(run.step(run.inside(button, 11, 5), button, {11, 10}));
    run.x().release(1);
    ASSERT_TRUE(run.program().wait_for_line("action 0"));
    // Still only the first caption line: the main window's exposure drew nothing.
    EXPECT_EQ(run.count_lines(CAPTION_LINE), 1u);

    // A cover taken away from around a pin that stays leaves a frame of
    // the button to repaint, which the server sends as several rectangles.
    const xcb_window_t cover = run.cover({0, 0}, 80, 50);
    // The pin at (30, 18) stays inside the button, so removing the big cover leaves a frame around
    // it to repaint.
    run.cover({30, 18}, 10, 6);
    const int exposures = exposures_when_destroying(run.x(), cover, button);
    EXPECT_GT(exposures, 1);
    // One caption line is expected for each Expose event, not only for the last one of the series.
    EXPECT_TRUE(run.x().wait_until(
        [&] { return run.count_lines(CAPTION_LINE) == 1u + static_cast<std::size_t>(exposures); },
        5s));
}

TEST(SlidersLoop, OtherKeysAreIgnored) {
    DragBench run(driver(), 1, args(1));
    const xcb_window_t button = run.buttons()[0];
    // Key code 38 is pressed once over the main window and once over the button; neither ends the
    // loop, unlike key code 9.
    for (const At spot : {At{290, 290}, run.inside(button, 2, 2)}) {
        run.pointer_to(spot);
        run.x().key(38);
    }
    run.press_on(button, 10, 5);
    ASSERT_TRUE(run.step(run.inside(button, 13, 5), button, {13, 10}));
    EXPECT_TRUE(run.program().wait_for_line("action 0"));
    // The drag still works and the process is still alive after both key presses.
    EXPECT_TRUE(run.program().running());
}

}  // namespace
