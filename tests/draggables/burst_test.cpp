// A drag goes on while the control is not where the program last asked for
// it: motion events queue up before the program's moves are carried out,
// another client moves the main window, a new press arrives while moves
// are still queued, or the control's gravity moves it as the main window
// shrinks. Another client may also claim, in a sent ConfigureNotify, that
// the control stands elsewhere. Each motion is measured against the
// control where the server itself had it, so after each situation the
// pressed point must be under the pointer again. knobpush also refuses
// step by step what would take a control past an edge.
#include <gtest/gtest.h>

#include <tuple>

#include "drag_bench.h"

namespace {

using namespace dragtest;

const std::string REFUSED = "Error: Invalid origin, offset, or event coordinates";
const std::string KNOBPUSH_TRACE = "Dragging";
constexpr At GRIP{10, 5};

struct BurstCase {
    const char* name;
    const char* program;
    std::size_t buttons;
    int control;         // among the main window's children, in creation order
    const char* trace;   // start of the line each step prints; empty when silent
    At moved;            // 1 on each axis the control follows
};

// What a situation leaves behind: the pointer's distance from the point it
// last pressed, which the control must have followed, and the number of
// motion events the control was sent since the first press.
struct Outcome {
    At shift;
    std::size_t motions;
};

// The control is pressed at GRIP; it stood at `start`, and the pointer at
// `pressed` in the main window.
using Act = Outcome (*)(DragBench& run, xcb_window_t control, At start, At pressed, At moved);

struct Situation {
    const char* name;
    bool main_window_at_200_100;   // placed there before the press
    Act act;
};

// Thirty motions reach the program before any of its moves is carried out.
Outcome queued_motions(DragBench& run, xcb_window_t, At, At pressed, At) {
    constexpr At STEP{4, 2};
    constexpr int MOTIONS = 30;
    run.burst(pressed, STEP, MOTIONS);
    return {{STEP.x * MOTIONS, STEP.y * MOTIONS}, MOTIONS};
}

// A first motion of (5, 5), waited for until the control has followed it;
// the situations that change something between two motions start with it.
void first_step(DragBench& run, xcb_window_t control, At start, At pressed, At moved) {
    if (!run.step({pressed.x + 5, pressed.y + 5}, control,
                  {start.x + 5 * moved.x, start.y + 5 * moved.y}))
        ADD_FAILURE() << "the first step was not carried out";
}

// The pointer stays put on the screen while the main window moves under it
// by (-100, -40), then goes on by one pixel: it is now (106, 46) further on
// in the main window than where it pressed.
Outcome main_window_moved(DragBench& run, xcb_window_t control, At start, At pressed, At moved) {
    first_step(run, control, start, pressed, moved);
    run.move_window({100, 60});
    run.pointer_to({pressed.x + 106, pressed.y + 46});
    return {{106, 46}, 2};
}

// Another client sends the control a ConfigureNotify claiming that it
// stands 100 pixels further right and down; the server has not moved it.
// The pointer then goes on to (11, 7) from where it pressed.
Outcome forged_configure(DragBench& run, xcb_window_t control, At start, At pressed, At moved) {
    first_step(run, control, start, pressed, moved);
    bench::Geometry claimed = run.x().geometry(control);
    claimed.x += 100;
    claimed.y += 100;
    run.report_configure(control, claimed);
    run.pointer_to({pressed.x + 11, pressed.y + 7});
    return {{11, 7}, 2};
}

// Another client gives the control SouthEast gravity and shrinks the main
// window by 40 x 30: the server moves the control by (-40, -30) under the
// pointer, which then goes on to (11, 7) from where it pressed. A slider
// goes back to its other coordinate with that step.
Outcome gravity_move(DragBench& run, xcb_window_t control, At start, At pressed, At moved) {
    first_step(run, control, start, pressed, moved);
    const At before = run.position(control);
    run.shrink_window(control, XCB_GRAVITY_SOUTH_EAST, {40, 30});
    if (run.position(control) != At{before.x - 40, before.y - 30})
        ADD_FAILURE() << "the server did not move the control by its gravity";
    run.pointer_to({pressed.x + 11, pressed.y + 7});
    return {{11, 7}, 2};
}

// Ten motions of 3 pixels, a release, the pointer back where it pressed and
// a new press, all before any move is carried out: the new press lands on
// the control where the server still shows it.
Outcome press_while_moves_queued(DragBench& run, xcb_window_t, At, At pressed, At) {
    run.x().grab_server();
    for (int i = 1; i <= 10; ++i)
        run.pointer_to({pressed.x + 3 * i, pressed.y});
    run.x().release(1);
    run.pointer_to(pressed);
    run.x().press(1);
    run.x().ungrab_server();
    run.pointer_to({pressed.x + 20, pressed.y + 1});
    return {{20, 1}, 11};
}

const Situation SITUATIONS[] = {
    {"QueuedMotions", false, queued_motions},
    {"MainWindowMoved", true, main_window_moved},
    {"PressWhileMovesQueued", false, press_while_moves_queued},
    {"ForgedConfigureNotify", false, forged_configure},
    {"GravityMove", false, gravity_move},
};

void PrintTo(const BurstCase& c, std::ostream* out) {
    *out << c.name;
}

void PrintTo(const Situation& s, std::ostream* out) {
    *out << s.name;
}

class Burst : public ::testing::TestWithParam<std::tuple<BurstCase, Situation>> {};

TEST_P(Burst, PressedPointEndsUnderThePointer) {
    const auto& [c, situation] = GetParam();
    DragBench run(bench::program_path(c.program), c.buttons);
    if (situation.main_window_at_200_100)
        run.move_window({200, 100});
    const xcb_window_t control = run.buttons()[c.control];
    const At start = run.position(control);
    const At pressed = run.inside(control, GRIP.x, GRIP.y);
    run.press_on(control, GRIP.x, GRIP.y);
    const Outcome outcome = situation.act(run, control, start, pressed, c.moved);

    if (*c.trace != '\0') {
        ASSERT_TRUE(run.x().wait_until([&] { return run.count_lines(c.trace) == outcome.motions; }))
            << run.count_lines(c.trace) << " steps traced";
    }
    const At expected{start.x + outcome.shift.x * c.moved.x,
                      start.y + outcome.shift.y * c.moved.y};
    run.wait_position(control, expected);
    EXPECT_EQ(run.position(control), expected);
    run.x().release(1);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Burst,
    ::testing::Combine(
        ::testing::Values(BurstCase{"KnobpushFree", "knobpush", 3, 0, "Dragging", {1, 1}},
                          BurstCase{"KnobpushXSlider", "knobpush", 3, 1, "Dragging", {1, 0}},
                          BurstCase{"KnobpushYSlider", "knobpush", 3, 2, "Dragging", {0, 1}},
                          BurstCase{"Tileboard", "tileboard", 4, 0, "motion: ", {1, 1}},
                          BurstCase{"Tileshift", "tileshift", 4, 0, "motion: ", {1, 1}},
                          BurstCase{"Paneshift", "paneshift", 1, 0, "", {1, 1}}),
        ::testing::ValuesIn(SITUATIONS)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

struct EdgeCase {
    const char* name;
    int control;       // knobpush's slot
    At grip;
    At lead_in;        // pointer distance covered step by step before the burst
    int lead_steps;
    At step;           // of each motion of the burst
    int motions;
    At expected;       // where the last accepted step put the control
    int refused;       // motions of the burst refused
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class KnobpushBurstEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(KnobpushBurstEdge, RefusedStepsLeaveTheControlWhereTheLastAcceptedOnePutIt) {
    const EdgeCase& c = GetParam();
    DragBench run(bench::program_path("knobpush"), 3);
    const xcb_window_t control = run.buttons()[c.control];
    const At start = run.position(control);
    const At pressed = run.inside(control, c.grip.x, c.grip.y);
    const At moved{c.control == 2 ? 0 : 1, c.control == 1 ? 0 : 1};
    run.press_on(control, c.grip.x, c.grip.y);
    for (int i = 1; i <= c.lead_steps; ++i) {
        const At shift{c.lead_in.x * i / c.lead_steps, c.lead_in.y * i / c.lead_steps};
        ASSERT_TRUE(run.step({pressed.x + shift.x, pressed.y + shift.y}, control,
                             {start.x + shift.x * moved.x, start.y + shift.y * moved.y}))
            << "lead-in step " << i;
    }

    run.burst({pressed.x + c.lead_in.x, pressed.y + c.lead_in.y}, c.step, c.motions);
    const std::size_t steps = static_cast<std::size_t>(c.lead_steps + c.motions);
    ASSERT_TRUE(run.x().wait_until([&] { return run.count_lines(KNOBPUSH_TRACE) == steps; }))
        << run.count_lines(KNOBPUSH_TRACE) << " steps traced";
    run.wait_position(control, c.expected);
    EXPECT_EQ(run.position(control), c.expected);
    EXPECT_EQ(run.count_lines(REFUSED), static_cast<std::size_t>(c.refused));
    run.x().release(1);
}

// The free button and the vertical slider are first brought near the edge
// so that the new origin, not the pointer's side of the control, refuses;
// the horizontal slider's burst leaves the control's left side behind.
INSTANTIATE_TEST_SUITE_P(
    Edges, KnobpushBurstEdge,
    ::testing::Values(
        EdgeCase{"FreePastTheLeftEdge", 0, {40, 5}, {-40, 0}, 1, {-4, 2}, 10, {2, 54}, 8},
        EdgeCase{"YSliderPastTheTopEdge", 2, {10, 15}, {0, -90}, 6, {2, -4}, 6, {50, 2}, 4},
        EdgeCase{"XSliderPointerLeftOfTheControl", 1, {45, 5}, {0, 0}, 0, {-8, 3}, 10,
                 {160, 50}, 5}),
    [](const auto& info) { return info.param.name; });

}  // namespace
