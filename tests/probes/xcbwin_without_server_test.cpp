// The drawing programs started where no X server can be reached: each
// says so in its own words and ends with exit code 1.
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "bench.h"

namespace {

struct NoServerCase {
    const char* program;
    const char* output;
};

void PrintTo(const NoServerCase& c, std::ostream* out) {
    *out << c.program;
}

class WithoutServer : public ::testing::TestWithParam<NoServerCase> {};

TEST_P(WithoutServer, ReportsTheFailedConnectionAndEnds) {
    bench::RunResult result = bench::run(bench::program_path(GetParam().program), {},
                                         bench::Environment::minimal());
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, GetParam().output);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    DrawingPrograms, WithoutServer,
    ::testing::Values(
        NoServerCase{"sketchpad", "Cannot open display\n"},
        NoServerCase{"shapeshow", "Error: Unable to connect to X server\n"},
        NoServerCase{"inkpane",
                     "Connecting to X server...\nError: Unable to connect to X server\n"}),
    [](const ::testing::TestParamInfo<NoServerCase>& info) { return info.param.program; });

}  // namespace
