// Motion events that queue up before a program's moves are carried out:
// each reports the pointer relative to where the control stood before any
// of them was answered. After the burst the pressed point must be under
// the pointer again, and knobpush refuses step by step what would take a
// control past an edge.
#include <gtest/gtest.h>

#include "drag_bench.h"

namespace {

using namespace dragtest;

const std::string REFUSED = "Error: Invalid origin, offset, or event coordinates";
const std::string KNOBPUSH_TRACE = "Dragging";

struct BurstCase {
    const char* name;
    const char* program;
    std::size_t buttons;
    int control;         // among the main window's children, in creation order
    const char* trace;   // start of the line each step prints; empty when silent
    At moved;            // 1 on each axis the control follows
};

void PrintTo(const BurstCase& c, std::ostream* out) {
    *out << c.name;
}

class Burst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(Burst, PressedPointEndsUnderThePointer) {
    const BurstCase& c = GetParam();
    constexpr At GRIP{10, 5};
    constexpr At STEP{4, 2};
    constexpr int MOTIONS = 30;
    const std::size_t traced = MOTIONS;

    DragBench run(bench::program_path(c.program), c.buttons);
    const xcb_window_t control = run.buttons()[c.control];
    const At start = run.position(control);
    const At pressed = run.inside(control, GRIP.x, GRIP.y);
    run.press_on(control, GRIP.x, GRIP.y);
    run.burst(pressed, STEP, MOTIONS);

    if (*c.trace != '\0') {
        ASSERT_TRUE(run.x().wait_until([&] { return run.count_lines(c.trace) == traced; }))
            << run.count_lines(c.trace) << " steps traced";
    }
    const At expected{start.x + STEP.x * MOTIONS * c.moved.x,
                      start.y + STEP.y * MOTIONS * c.moved.y};
    run.wait_position(control, expected);
    EXPECT_EQ(run.position(control), expected);
    run.x().release(1);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Burst,
    ::testing::Values(BurstCase{"KnobpushFree", "knobpush", 3, 0, "Dragging", {1, 1}},
                      BurstCase{"KnobpushXSlider", "knobpush", 3, 1, "Dragging", {1, 0}},
                      BurstCase{"KnobpushYSlider", "knobpush", 3, 2, "Dragging", {0, 1}},
                      BurstCase{"Tileboard", "tileboard", 4, 0, "motion: ", {1, 1}},
                      BurstCase{"Tileshift", "tileshift", 4, 0, "motion: ", {1, 1}},
                      BurstCase{"Paneshift", "paneshift", 1, 0, "", {1, 1}}),
    [](const auto& info) { return info.param.name; });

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
