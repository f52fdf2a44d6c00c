/*
 * Picks a home directory from a fixed order of environment variables and always ends it in '/';
 * the process-wide answer is worked out on the first call.
 */
#include "home_directory.h"

#include <cstdlib>

namespace {

std::string with_trailing_slash(std::string path) {
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path;
}

}  // namespace

std::string home_directory_from(const TEnvironmentLookup& ALookup) {
    for (const char* name : {"HOME", "TEMP", "TMP", "TMPDIR"}) {
        const char* value = ALookup(name);
        if (value && *value)
            return with_trailing_slash(value);
    }
    return "/tmp/";
}

const std::string& home_directory() {
    // A function-local static is initialised once, even with several threads, so later changes to
    // the environment are not seen.
    static const std::string home = home_directory_from([](const char* name) { return std::getenv(name); });
    return home;
}
