// How long the session manager takes to answer a SetConfig call that
// carries a large value, on a private session bus: the time from sending
// the call to its reply, which takes in the bus, the session manager's
// read of the whole call, the rewrite of the configuration file and up to
// one pause of its polling loop (100 ms) before it looks at the bus.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include "bench.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kService = "org.vexal.SessionManager";

// vexal_session serving a private bus, with a temporary HOME and a window
// manager that ends at once, so that it serves from the start.
class ServingSession {
public:
    ServingSession() : FEnvironment(bench::Environment::minimal()) {
        std::string window_manager = FBin.write_file("vexal", "#!/bin/sh\nexit 0\n");
        ::chmod(window_manager.c_str(), 0755);
        FEnvironment.set("PATH", FBin.path()).with_bus(FBus);
        FSession = std::make_unique<bench::Program>(bench::program_path("vexal_session"), FEnvironment);
        if (!FBus.wait_for_name(kService))
            throw std::runtime_error("the session manager did not take its name: " + FSession->stderr_text());
    }

    bool set_config(const std::string& key, const std::string& value) const {
        return bench::call(FBus, kService, "/", kService, "SetConfig", {key, value}, 120s).outcome ==
               bench::CallOutcome::Return;
    }

private:
    bench::SessionBus FBus;
    bench::TempDir FBin;
    bench::Environment FEnvironment;
    std::unique_ptr<bench::Program> FSession;
};

void set_config_of_size(benchmark::State& AState) {
    ServingSession session;
    const std::string value(static_cast<std::size_t>(AState.range(0)), 'v');
    for (auto _ : AState) {
        if (!session.set_config("Large", value)) {
            AState.SkipWithError("SetConfig got no reply");
            break;
        }
    }
    AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) * AState.range(0));
}

BENCHMARK(set_config_of_size)
    ->Arg(2 * 1024)
    ->Arg(300 * 1000)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
