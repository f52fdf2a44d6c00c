/*
 * Checks that starting rootpaint leaves a detached daemon behind: the starter must exit 0 with no
 * output, and the process that stays is found under /proc by its command name and a mark that each
 * fixture puts in its environment. The helpers read /proc entries of that pid to check its
 * session, its controlling terminal and descriptors 0 to 2. One case paints the root window of a
 * test X server red. The other runs without a display, through a wrapper xsetroot on PATH that
 * reports its arguments, exit status and inherited descriptors into a work folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "session_fixture.h"

namespace {

using session_test::wait_until;
using session_test::write_script;

// Reads the whole entry; if it cannot be opened, for example because the process has ended, the
// stream yields nothing and the result is empty.
std::string read_proc(pid_t pid, const std::string& entry) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + entry, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fields of /proc/<pid>/stat after the command name.
std::vector<std::string> stat_fields(pid_t pid) {
    std::string stat = read_proc(pid, "stat");
    // The command name sits in parentheses and may itself hold spaces or ')', so splitting starts
    // two characters past the last ')', skipping it and the space after it. For "123 (a b) S 1 123
    // 123 0 ..." the fields are {"S","1","123","123","0",...}: index 0 is the state, 3 the session
    // id and 4 the controlling terminal.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// Whether one of the process's environment entries is exactly `entry`.
bool has_environment_entry(pid_t pid, const std::string& entry) {
    std::istringstream entries(read_proc(pid, "environ"));
    // Entries are separated by NUL bytes; comparing whole entries keeps a mark ending in "-1" from
    // matching one ending in "-12".
    for (std::string candidate; std::getline(entries, candidate, '\0');)
        if (candidate == entry)
            return true;
    return false;
}

std::string descriptor_target(pid_t pid, int fd) {
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    // A link that cannot be read, such as one for a descriptor that is not open, becomes "closed",
    // so each check compares a single string.
    return error ? "closed" : target.string();
}

// The daemon leaves the starter's process group, so the test finds it by
// a mark in its environment and stops it by its pid.
class Rootpaint : public testing::Test {
protected:
    // The test process's pid joined with a counter that rises for each fixture, so daemons left by
    // other test processes, or by earlier tests in this one, do not match.
    Rootpaint() { FMark = "rootpaint-test-" + std::to_string(::getpid()) + "-" + std::to_string(++FCount); }
    ~Rootpaint() override {
        // Only a daemon that was found is killed, by pid, since it no longer shares the starter's
        // process group.
        if (FDaemon > 0)
            ::kill(FDaemon, SIGKILL);
    }

    bench::Environment marked(bench::Environment environment) const {
        return environment.set("ROOTPAINT_TEST_MARK", FMark);
    }

    // Starts rootpaint and expects the starter to end at once, silently.
    void start(const bench::Environment& environment) {
        bench::Program starter(bench::program_path("rootpaint"), marked(environment));
        ASSERT_EQ(starter.wait_exit(), 0);
        EXPECT_EQ(starter.stdout_text(), "");
        EXPECT_EQ(starter.stderr_text(), "");
        // The daemon may show up only after the starter has exited, so it is polled; the lambda
        // stores the pid in FDaemon as soon as it is found, which also arms the destructor.
        ASSERT_TRUE(wait_until([&] { return (FDaemon = find_daemon()) > 0; })) << "no daemon stayed";
    }

    pid_t find_daemon() const {
        std::string wanted = "ROOTPAINT_TEST_MARK=" + FMark;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::string name = entry.path().filename();
            // Only numeric /proc entries are processes; names such as "self" are skipped.
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            pid_t pid = std::stoi(name);
            // comm ends with a newline; a process that ended between listing and reading gives ""
            // and is skipped.
            if (read_proc(pid, "comm") != "rootpaint\n")
                continue;
            if (has_environment_entry(pid, wanted))
                return pid;
        }
        return -1;
    }

    pid_t FDaemon = -1;

private:
    std::string FMark;
    static inline int FCount = 0;
};

TEST_F(Rootpaint, DetachesAndPaintsTheRootWindowRed) {
    bench::XServer server;
    bench::XClient x(server);
    start(bench::Environment::for_display(server));

    // Index 3 equal to the daemon's pid means it leads a session of its own, and index 4 being "0"
    // means it has no controlling terminal.
    std::vector<std::string> fields = stat_fields(FDaemon);
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(fields[3], std::to_string(FDaemon)) << "not the leader of a session of its own";
    EXPECT_EQ(fields[4], "0") << "still has a controlling terminal";
    EXPECT_EQ(descriptor_target(FDaemon, 0), "closed");
    EXPECT_EQ(descriptor_target(FDaemon, 1), "/dev/null");
    EXPECT_EQ(descriptor_target(FDaemon, 2), "/dev/null");

    xcb_window_t root = x.root();
    int width = x.screen()->width_in_pixels;
    int height = x.screen()->height_in_pixels;
    EXPECT_TRUE(x.wait_until([&] {
        bench::Image image = x.get_image(root);
        // Every pixel must be pure red: on a 1024×768 screen, 786432 pixels must have the value
        // 0xFF0000.
        return image.count(0xFF0000) == width * height;
    })) << "the root window did not turn red";
    EXPECT_TRUE(std::filesystem::exists("/proc/" + std::to_string(FDaemon))) << "the daemon did not stay";
}

TEST_F(Rootpaint, WithoutADisplayStaysSilentAndKeepsRunning) {
    bench::TempDir bin;
    bench::TempDir work;
    // The script writes <report>.fds, then <report>.part, and renames the latter to <report>.done,
    // so the test never reads a half-written result.
    std::string report = work.path() + "/xsetroot";
    // Records what the shell hands on, then does what xsetroot does. The
    // descriptors are listed by find, which opens its report itself: a
    // redirection in the script would take the closed descriptor 0.
    write_script(bin, "xsetroot",
                 "find /proc/$$/fd/ -mindepth 1 -name '[012]' -fprintf '" + report + ".fds' '%f %l\\n'\n"
                 "/usr/bin/xsetroot \"$@\"\n"
                 "echo \"$* -> $?\" > '" + report + ".part'\n"
                 "mv '" + report + ".part' '" + report + ".done'\n");
    bench::Environment environment = bench::Environment::minimal();
    // The wrapper folder comes first, so a lookup of xsetroot finds the script; unlike the first
    // case, no X server is set up here.
    environment.set("PATH", bin.path() + ":" + *environment.get("PATH"));
    start(environment);

    // .done appears only through mv, so its content is complete when it is seen.
    ASSERT_TRUE(wait_until([&] { return work.exists("xsetroot.done"); }));
    std::string run = work.read_file("xsetroot.done");
    EXPECT_EQ(run.substr(0, run.find(" -> ")), "-solid red");
    // A nonzero exit of the real xsetroot shows that it could not reach a display.
    EXPECT_NE(run.substr(run.find(" -> ")), " -> 0\n") << "xsetroot found a display";
    std::vector<std::string> descriptors;
    std::istringstream lines(work.read_file("xsetroot.fds"));
    for (std::string line; std::getline(lines, line);)
        descriptors.push_back(line);
    // Sorting makes the check independent of the order in which find lists the descriptors; an
    // absent "0" line means descriptor 0 was closed.
    std::sort(descriptors.begin(), descriptors.end());
    EXPECT_EQ(descriptors, (std::vector<std::string>{"1 /dev/null", "2 /dev/null"})) << "descriptor 0 is open";
    // State "Z" would mean the daemon has exited and remains only as a zombie.
    EXPECT_NE(stat_fields(FDaemon).at(0), "Z") << "the daemon ended";
}

}  // namespace
