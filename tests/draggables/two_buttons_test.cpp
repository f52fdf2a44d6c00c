// tileboard and tileshift trace their drags the same way: with two mouse
// buttons held on a window, releasing either ends the drag and prints the
// release line, releasing the other prints it again, and the motion in
// between moves nothing.
#include <gtest/gtest.h>

#include "drag_bench.h"

namespace {

using namespace dragtest;

struct TracedProgram {
    const char* name;
    uint8_t first_button;    // pressed first, released last
    uint8_t second_button;
};

void PrintTo(const TracedProgram& program, std::ostream* out) {
    *out << program.name;
}

class TwoMouseButtons : public ::testing::TestWithParam<TracedProgram> {};

TEST_P(TwoMouseButtons, ReleasingEitherEndsTheDrag) {
    const TracedProgram& program = GetParam();
    DragBench run(bench::program_path(program.name), 4);
    const xcb_window_t button = run.buttons()[0];   // at (50, 50)
    const std::string id = std::to_string(button);

    run.press_on(button, 3, 3, program.first_button);
    const At pressed = run.inside(button, 3, 3);
    const At moved{50, 70};
    ASSERT_TRUE(run.step({pressed.x, pressed.y + 20}, button, moved));
    run.x().press(program.second_button);
    ASSERT_TRUE(run.program().wait_for_line("press: " + id));
    run.x().release(program.second_button);
    ASSERT_TRUE(run.program().wait_for_line("release: " + id));
    run.pointer_to({pressed.x, pressed.y + 40});
    run.x().release(program.first_button);
    ASSERT_TRUE(run.program().wait_for_line("release: " + id));

    EXPECT_EQ(run.position(button), moved);
    EXPECT_EQ(run.lines_from("press:"),
              (std::vector<std::string>{"press: " + id, "motion: " + id + "; x:3, y:23",
                                        "press: " + id, "release: " + id, "release: " + id}));
}

INSTANTIATE_TEST_SUITE_P(Programs, TwoMouseButtons,
                         ::testing::Values(TracedProgram{"tileboard", 1, 3},
                                           TracedProgram{"tileshift", 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
