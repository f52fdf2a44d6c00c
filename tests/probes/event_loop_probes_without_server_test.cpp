// The probes that own a window, started where no X server can be
// reached: the one connection line and exit code 1.
#include <gtest/gtest.h>

#include "bench.h"

namespace {

class EventLoopProbeWithoutServer : public testing::TestWithParam<const char*> {};

TEST_P(EventLoopProbeWithoutServer, OnlyReportsTheConnectionAndExits1) {
    bench::RunResult result =
        bench::run(bench::program_path(GetParam()), {}, bench::Environment::minimal());
    EXPECT_EQ(result.out, "Error: Unable to connect to X server\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Probes, EventLoopProbeWithoutServer,
                         testing::Values("eventprobe", "hueprobe", "childpanes"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
