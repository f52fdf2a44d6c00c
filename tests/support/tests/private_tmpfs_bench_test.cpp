#include <gtest/gtest.h>

#include <filesystem>

#include "bench.h"

namespace {

// The mount holds only as much as it was given, is seen by the programs
// started inside and by the test through path(), and by nobody else.
TEST(PrivateTmpfsBench, ASmallDiskSeenOnlyFromInside) {
    if (std::optional<std::string> refusal = bench::private_tmpfs_refusal())
        GTEST_SKIP() << *refusal;
    bench::TempDir home;
    std::filesystem::create_directory(home.path() + "/disk");
    bench::PrivateTmpfs disk(home.path() + "/disk", 64 * 1024);

    disk.fill("filler");
    EXPECT_EQ(std::filesystem::file_size(disk.path() + "/filler"), 64u * 1024);
    EXPECT_TRUE(std::filesystem::is_empty(home.path() + "/disk")) << "the mount is seen outside";
    std::vector<std::string> command = disk.launcher();
    std::vector<std::string> arguments(command.begin() + 1, command.end());
    arguments.insert(arguments.end(), {"/bin/sh", "-c", "id -u; wc -c < \"$0\"/filler; echo more >> \"$0\"/filler",
                                       home.path() + "/disk"});
    bench::RunResult inside = bench::run(command.front(), arguments, bench::Environment::minimal());
    EXPECT_NE(inside.exit_code, 0) << "a full disk took more";
    EXPECT_EQ(inside.out, std::to_string(::getuid()) + "\n65536\n");
    EXPECT_EQ(std::filesystem::file_size(disk.path() + "/filler"), 64u * 1024);
}

}  // namespace
