// How every drag program ends: key code 9 on its main window or on one of
// its buttons, or a lost connection, each followed by its closing lines
// and exit code 0; and a missing X server, reported with exit code 1.
#include <gtest/gtest.h>

#include <tuple>

#include "drag_bench.h"

namespace {

using namespace dragtest;

struct ProgramCase {
    const char* name;
    std::size_t buttons;
    std::vector<std::string> closing;   // the last lines of a normal end
    bool silent;                        // prints nothing else
};

const ProgramCase PROGRAMS[] = {
    {"knobpush", 3, {"6", "bye!"}, false},
    {"tileboard", 4, {"bye!"}, false},
    {"tileshift", 4, {"bye!"}, false},
    {"paneshift", 1, {"bye!"}, true},
};

void PrintTo(const ProgramCase& program, std::ostream* out) {
    *out << program.name;
}

class DragProgramEnding
    : public ::testing::TestWithParam<std::tuple<ProgramCase, Ending>> {};

TEST_P(DragProgramEnding, LoopEndsWithTheClosingLinesAndExitCodeZero) {
    const auto& [program, ending] = GetParam();
    DragBench run(bench::program_path(program.name), program.buttons);
    run.end(ending);
    EXPECT_EQ(run.program().wait_exit(), 0);

    const auto lines = run.program().stdout_lines();
    ASSERT_GE(lines.size(), program.closing.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - program.closing.size(), lines.end()),
              program.closing);
    if (program.silent) {
        EXPECT_EQ(lines.size(), program.closing.size());
    }
    EXPECT_EQ(run.program().stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DragProgramEnding,
    ::testing::Combine(::testing::ValuesIn(PROGRAMS),
                       ::testing::Values(Ending::KeyOnMainWindow, Ending::KeyOnButton,
                                         Ending::LostConnection)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               ending_name(std::get<1>(info.param));
    });

class DragProgramStart : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(DragProgramStart, NoServerIsReportedWithExitCodeOne) {
    // No DISPLAY at all: nothing to connect to.
    const bench::RunResult result =
        bench::run(bench::program_path(GetParam().name), {}, bench::Environment::minimal());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Error: Unable to connect to X server\n");
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, DragProgramStart, ::testing::ValuesIn(PROGRAMS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
