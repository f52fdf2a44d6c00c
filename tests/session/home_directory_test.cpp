#include <gtest/gtest.h>

#include <map>
#include <string>

#include "home_directory.h"

namespace {

TEST(HomeDirectory, ComesFromHomeElseTheTemporaryDirectory) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* home;
    } cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/"},
        {{{"HOME", "/home/u/"}}, "/home/u/"},
        {{{"HOME", "/home/u"}, {"TMPDIR", "/var/tmp"}}, "/home/u/"},
        {{{"TMPDIR", "/var/tmp"}}, "/var/tmp/"},
        {{{"HOME", ""}, {"TEMP", ""}, {"TMP", "/t/"}, {"TMPDIR", "/var/tmp"}}, "/t/"},
        {{{"TEMP", "/a"}, {"TMP", "/b"}}, "/a/"},
        {{{"HOME", ""}}, "/tmp/"},
        {{}, "/tmp/"},
    };
    for (const Case& c : cases) {
        auto lookup = [&](const char* name) -> const char* {
            auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(home_directory_from(lookup), c.home);
    }
}

}  // namespace
