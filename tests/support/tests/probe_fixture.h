#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "bench.h"

// A private server with the probe client on it, its window found through
// the bench as a test of a program would find it.
class ProbeOnServer : public ::testing::Test {
protected:
    void start_probe(std::vector<std::string> arguments = {}, bool warm_up = true) {
        if (warm_up)
            x.warm_up();
        probe = std::make_unique<bench::Program>(bench::test_program_path("bench_probe_client"),
                                                 bench::Environment::for_display(server),
                                                 bench::Program::Options{arguments, {}, false});
        std::optional<std::string> ready = probe->wait_for_line_starting("ready ");
        ASSERT_TRUE(ready) << probe->stdout_text();
        std::istringstream ids(ready->substr(6));
        ids >> reported_top >> reported_child;
        window = x.wait_for_window_of(probe->pid());
        ASSERT_TRUE(probe->wait_for_line("drawn"));
    }

    bench::XServer server;
    bench::XClient x{server};
    std::unique_ptr<bench::Program> probe;
    xcb_window_t reported_top = 0, reported_child = 0;
    xcb_window_t window = 0;
};

// What the probe client draws, as it draws it.
constexpr uint32_t kProbeTopColour = 0x336699;
constexpr uint32_t kProbeChildColour = 0xCC3300;
constexpr uint32_t kProbeTextColour = 0xFFFFFF;
