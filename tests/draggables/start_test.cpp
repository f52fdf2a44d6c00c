// Every drag program reports a missing X server and ends with exit code 1.
#include <gtest/gtest.h>

#include "bench.h"

namespace {

class DragProgramStart : public ::testing::TestWithParam<const char*> {};

TEST_P(DragProgramStart, NoServerIsReportedWithExitCodeOne) {
    // No DISPLAY at all: nothing to connect to.
    const bench::RunResult result =
        bench::run(bench::program_path(GetParam()), {}, bench::Environment::minimal());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "Error: Unable to connect to X server\n");
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, DragProgramStart,
                         ::testing::Values("knobpush", "tileboard", "tileshift", "paneshift"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
