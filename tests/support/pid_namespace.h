#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

// unshare's options (up to, not including, "--") that give a program a PID
// namespace of its own on this machine, found by trying them once per test
// process; nullopt when the system allows none.
const std::optional<std::vector<std::string>>& pid_namespace_options();

// Why a PID namespace cannot be had here, for a test to skip with;
// nullopt when it can.
std::optional<std::string> pid_namespace_refusal();

}  // namespace bench
