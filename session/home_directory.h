#pragma once

#include <functional>
#include <string>

// Looks up an environment variable; nullptr when it is unset.
using TEnvironmentLookup = std::function<const char*(const char*)>;

// HOME with a trailing '/'; when HOME is unset or empty, the first
// non-empty of TEMP, TMP and TMPDIR, else "/tmp/".
std::string home_directory_from(const TEnvironmentLookup& ALookup);

// home_directory_from the process environment, determined on first use
// and kept for the life of the process.
const std::string& home_directory();
