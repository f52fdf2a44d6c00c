#pragma once

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include "bench.h"

namespace session_test {

// Table rows of parameterised tests carry a `name`: it names the case in
// the test's name and in failure messages.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& AInfo) const {
        return AInfo.param.name;
    }
};

template <typename Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& ACase, std::ostream* AStream) {
    *AStream << ACase.name;
}

using namespace std::chrono_literals;

// Waits until the condition holds, trying again after short pauses.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        struct timespec pause {0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

// Writes an executable shell script below the folder.
inline std::string write_script(const bench::TempDir& folder, const std::string& name,
                                const std::string& body) {
    std::string path = folder.write_file(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

}  // namespace session_test
