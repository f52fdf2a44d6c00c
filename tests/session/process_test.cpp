#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "process.h"
#include "session_fixture.h"

namespace {

// A folder of programs put in front of PATH for one test.
class ProcessLayer : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        FSavedPath = path ? path : "";
        ::setenv("PATH", (FBin.path() + ":" + FSavedPath).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", FSavedPath.c_str(), 1); }

    std::string script(const std::string& name, const std::string& body) {
        return session_test::write_script(FBin, name, body);
    }
    const std::string& bin() const { return FBin.path(); }

    bench::TempDir FBin;
    bench::TempDir FWork;

private:
    std::string FSavedPath;
};

std::string raised_message(const std::string& name) {
    try {
        find_executable(name);
    } catch (const EProcess& error) {
        return error.Message();
    }
    return "(nothing raised)";
}

TEST_F(ProcessLayer, FindsProgramsByTheirWholeName) {
    script("xterm", "exit 0\n");
    std::string spaced = script("my tool", "exit 0\n");
    std::filesystem::create_directory(bin() + "/adir");

    EXPECT_EQ(find_executable("my tool"), spaced);
    EXPECT_EQ(raised_message("xterm -e top"), "Executable not found: \"xterm -e top\"");
    EXPECT_EQ(raised_message(""), "Cannot execute empty command-line");
    EXPECT_EQ(raised_message("adir"), "Executable not found: \"adir\"") << "a directory is no program";
    EXPECT_EQ(find_executable(bin() + "/xterm"), bin() + "/xterm");
}

TEST_F(ProcessLayer, LooksUpBareNamesOnPathInOrderAndNeverInTheCurrentDirectory) {
    bench::TempDir later;
    later.write_file("tool", "#!/bin/sh\n");
    ::setenv("PATH", (bin() + "::" + later.path() + ":" + std::getenv("PATH")).c_str(), 1);
    EXPECT_EQ(find_executable("tool"), later.path() + "/tool");
    script("tool", "exit 0\n");
    EXPECT_EQ(find_executable("tool"), bin() + "/tool");

    // A file of the same name in the current directory is no program to
    // run, not even through PATH's empty element; a name with a slash is.
    FWork.write_file("tool", "#!/bin/sh\n");
    FWork.write_file("mine", "#!/bin/sh\n");
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(FWork.path());
    EXPECT_EQ(find_executable("tool"), bin() + "/tool");
    EXPECT_EQ(raised_message("mine"), "Executable not found: \"mine\"");
    EXPECT_EQ(find_executable("./mine"), "./mine");
    EXPECT_EQ(raised_message("./absent"), "Executable not found: \"./absent\"");
    std::filesystem::current_path(previous);
}

TEST_F(ProcessLayer, RunsARelativeNameWithASlashFromTheCurrentDirectoryElseFromPath) {
    bench::TempDir later;
    later.write_file("sub/tool", "#!/bin/sh\n");
    ::setenv("PATH", (bin() + ":" + later.path()).c_str(), 1);
    EXPECT_EQ(find_executable("sub/tool"), later.path() + "/sub/tool");
    script("sub/tool", "exit 0\n");
    EXPECT_EQ(find_executable("sub/tool"), bin() + "/sub/tool");
    EXPECT_EQ(raised_message("/sub/tool"), "Executable not found: \"/sub/tool\"") << "an absolute name is that file";

    FWork.write_file("sub/tool", "#!/bin/sh\n");
    FWork.write_file("mine", "#!/bin/sh\n");
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(FWork.path());
    EXPECT_EQ(find_executable("sub/tool"), "sub/tool");
    EXPECT_EQ(find_executable("./sub/tool"), "./sub/tool");
    EXPECT_EQ(raised_message("sub/absent"), "Executable not found: \"sub/absent\"");
    // A "." that the user put on PATH is searched like any directory.
    ::setenv("PATH", (bin() + ":.").c_str(), 1);
    EXPECT_EQ(find_executable("mine"), "./mine");
    std::filesystem::current_path(previous);
}

TEST_F(ProcessLayer, PassesTheArgumentsUnchangedWithTheNameFirst) {
    std::string record = FWork.path() + "/args";
    script("show args", "printf '%s|' \"$0\" \"$#\" \"$@\" > '" + record + "'\n");
    run_program("show args", {"-ia", ""});
    EXPECT_EQ(FWork.read_file("args"), bin() + "/show args|2|-ia||");
}

TEST_F(ProcessLayer, FileThatCannotBeExecutedEndsTheChildWith127) {
    ::chmod(script("not-executable", "exit 0\n").c_str(), 0644);
    int status = run_program("not-executable");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
}

TEST_F(ProcessLayer, CaptureKeepsTheBeginningAndDrainsTheRest) {
    // Far more than a pipe holds: a capture that waited before reading
    // would never return.
    script("lister", "seq -f 'line %06g' 1 50000\necho on-stderr >&2\ncat\n");
    std::string expected;
    for (int line = 1; expected.size() < 1024; ++line) {
        char text[32];
        std::snprintf(text, sizeof text, "line %06d\n", line);
        expected += text;
    }
    expected.resize(1024);
    EXPECT_EQ(run_program_capturing("lister", {}, 1024), expected);
}

TEST_F(ProcessLayer, CaptureOfASilentProgramIsEmpty) {
    script("silent", "exit 3\n");
    EXPECT_EQ(run_program_capturing("silent", {"-l"}, 1024), "");
    EXPECT_THROW(run_program_capturing("missing-tool", {"-l"}, 1024), EProcess);
}

bool signal_in_mask(const std::string& status_text, const std::string& field, int signal_number) {
    std::size_t at = status_text.find(field + ":\t");
    if (at == std::string::npos)
        return false;
    unsigned long long mask = std::stoull(status_text.substr(at + field.size() + 2, 16), nullptr, 16);
    return (mask >> (signal_number - 1)) & 1;
}

TEST_F(ProcessLayer, ShellRunIgnoresInterruptsWhileWaitingAndGivesTheShellThemBack) {
    std::string report = FWork.path() + "/status";
    // exec: the masks read are the shell's own, not those of a child it
    // forks (shells block signals around their forks).
    run_shell_command("kill -INT $PPID; kill -QUIT $PPID; exec cat /proc/self/status > '" + report + "'");
    int status = run_shell_command("exit 5");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);

    std::string shell_status = FWork.read_file("status");
    EXPECT_FALSE(signal_in_mask(shell_status, "SigIgn", SIGINT));
    EXPECT_FALSE(signal_in_mask(shell_status, "SigIgn", SIGQUIT));
    EXPECT_FALSE(signal_in_mask(shell_status, "SigBlk", SIGCHLD));

    struct sigaction interrupt {};
    ::sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGCHLD));
}

TEST_F(ProcessLayer, EveryEndedChildIsReapedWithoutWaiting) {
    std::string gate = FWork.path() + "/gate";
    script("waits", "while [ ! -e '" + gate + "' ]; do sleep 0.01; done\n");
    pid_t program = start_program("waits");
    // A child that was never started as a program of ours, as one taken
    // over from a shell that executed this process.
    pid_t other = ::fork();
    if (other == 0)
        ::_exit(0);
    std::vector<pid_t> reaped;
    auto reap = [&] { reap_ended_children([&](pid_t AEnded) { reaped.push_back(AEnded); }); };

    EXPECT_TRUE(session_test::wait_until([&] { reap(); return !reaped.empty(); }));
    EXPECT_EQ(reaped, std::vector<pid_t>{other}) << "reaped one still running, or waited";
    FWork.write_file("gate", "");
    EXPECT_TRUE(session_test::wait_until([&] { reap(); return reaped.size() == 2; }));
    EXPECT_EQ(reaped, (std::vector<pid_t>{other, program}));
    for (pid_t pid : {program, other})
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "left a zombie";
}

}  // namespace
