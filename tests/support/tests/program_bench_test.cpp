/*
 * Exercises the bench's process helpers: Program's separate capture of both streams, ordered line
 * waits, and exit codes for exits and signals. It also covers the exact environment handed over,
 * runs with and without a pid namespace, a closed standard output, counting of written bytes, and
 * TempDir's removal. Each test starts real processes, mostly /bin/sh scripts, and checks only what
 * the helpers report.
 */
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "bench.h"
#include "child_process.h"

using namespace std::chrono_literals;

namespace {

bench::Program shell(const std::string& script, const bench::Environment& environment,
                     bool own_pid_namespace = false) {
    // The options are the arguments, an empty second field and whether the program gets its own
    // pid namespace.
    return bench::Program("/bin/sh", environment, {{"-c", script}, {}, own_pid_namespace});
}

}  // namespace

TEST(ProgramBench, CapturesBothStreamsApartAndTheExitCode) {
    bench::Program program("/bin/sh", bench::Environment::minimal(),
                           {{"-c", "echo one; echo err >&2; printf 'two\\nthree'; exit 3"}, {}, false});
    EXPECT_TRUE(program.wait_for_stderr_line("err"));
    // "one" went to standard output, so the stderr wait must run out rather than match across
    // streams.
    EXPECT_FALSE(program.wait_for_stderr_line_starting("one", 100ms));
    EXPECT_EQ(program.wait_exit(), 3);
    // The last "three" has no newline yet still counts as a line; stdout_text keeps the bytes
    // exactly.
    EXPECT_EQ(program.stdout_lines(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(program.stderr_lines(), std::vector<std::string>{"err"});
    EXPECT_EQ(program.stdout_text(), "one\ntwo\nthree");
    EXPECT_FALSE(program.running());
}

TEST(ProgramBench, WaitsForLinesInOrder) {
    bench::Program program("/bin/sh", bench::Environment::minimal(),
                           {{"-c", "echo a; echo b; echo a; echo c; exec sleep 30"}, {}, false});
    EXPECT_TRUE(program.wait_for_line("a"));
    // Each wait consumes lines up to its match, so this one skips "b" and matches the third line.
    EXPECT_TRUE(program.wait_for_line("a"));   // the second one
    EXPECT_FALSE(program.wait_for_line("b", 200ms));   // already passed
    // An empty prefix matches the next line, whatever it is.
    EXPECT_EQ(program.wait_for_line_starting(""), "c");
    EXPECT_TRUE(program.running());
}

TEST(ProgramBench, PassesExactlyTheEnvironmentItIsGiven) {
    bench::Environment environment = bench::Environment::minimal();
    environment.set("VEXAL_PROBE", "x y").unset("PATH");
    EXPECT_FALSE(environment.home_folder().empty());
    bench::RunResult result = bench::run("/usr/bin/env", {}, environment);
    EXPECT_EQ(result.exit_code, 0);
    // With PATH unset, env must be named by its full path; its output must hold HOME and the
    // variable set here, nothing else.
    EXPECT_EQ(result.out, "HOME=" + environment.home_folder() + "\nVEXAL_PROBE=x y\n");
}

TEST(ProgramBench, SignalsAndKillsEndItWithTheirNumbers) {
    bench::Program waiting("/bin/sleep", bench::Environment::minimal(), {{"30"}, {}, false});
    waiting.signal(SIGTERM);
    // A program ended by a signal reports 128 plus the signal's number, as a shell does.
    EXPECT_EQ(waiting.wait_exit(), 128 + SIGTERM);

    bench::Program killed("/bin/sleep", bench::Environment::minimal(), {{"30"}, {}, false});
    // While the program runs, a bounded wait returns nullopt.
    EXPECT_EQ(killed.wait_exit(100ms), std::nullopt);
    killed.kill();
    EXPECT_EQ(killed.wait_exit(), 128 + SIGKILL);
}

TEST(ProgramBench, ExitIsSeenWhileAChildStillHoldsTheOutput) {
    bench::Program program("/bin/sh", bench::Environment::minimal(),
                           {{"-c", "sleep 30 & echo parent done"}, {}, false});
    // The background sleep still holds the output pipe for 30 seconds, so the 5 s wait passes only
    // because the exit is seen apart from the end of output.
    EXPECT_EQ(program.wait_exit(5s), 0);
    EXPECT_EQ(program.stdout_lines(), std::vector<std::string>{"parent done"});
}

TEST(ProgramBench, OwnPidNamespaceKeepsPkillInside) {
    if (std::optional<std::string> refusal = bench::pid_namespace_refusal())
        GTEST_SKIP() << *refusal;
    // The bracket keeps the pattern from matching the shell's own command
    // line; the loops wait until the sleep has replaced its forked shell.
    bench::Program outside("/bin/sleep", bench::Environment::minimal(), {{"4242.5"}, {}, false});
    ASSERT_TRUE(bench::poll_until(
        [] { return bench::run("pgrep", {"-f", "sle[e]p 4242.5"}, bench::Environment::minimal()).exit_code == 0; },
        10s));
    // pkill exits 1 when no process matches, and the sleep outside cannot be seen from the new
    // namespace.
    bench::Program blind = shell("pkill -f 'sle[e]p 4242.5'; echo $?", bench::Environment::minimal(), true);
    EXPECT_EQ(blind.wait_exit(), 0);
    EXPECT_EQ(blind.stdout_lines(), std::vector<std::string>{"1"});   // nothing matched
    EXPECT_TRUE(outside.running());

    // pkill repeats until the forked shell has become the sleep; its default SIGTERM makes wait
    // report 128 + 15 = 143.
    bench::Program seeing = shell("n=4242.5; sleep $n & until pkill -f \"sle[e]p $n\"; do :; done; "
                                  "wait $!; echo $?",
                                  bench::Environment::minimal(), true);
    EXPECT_EQ(seeing.wait_exit(), 0);
    EXPECT_EQ(seeing.stdout_lines(), std::vector<std::string>{"143"});   // its own sleep ended
    EXPECT_TRUE(outside.running());
}

TEST(ProgramBench, InsideANamespaceSignalsStillReachTheProgram) {
    if (std::optional<std::string> refusal = bench::pid_namespace_refusal())
        GTEST_SKIP() << *refusal;
    bench::Program program = shell("echo started; exec sleep 30", bench::Environment::minimal(), true);
    ASSERT_TRUE(program.wait_for_line("started"));
    // pid() must be the number in the test's own namespace; pid 1 there is init.
    EXPECT_NE(program.pid(), 1);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait_exit(), 128 + SIGTERM);
}

// A user namespace must not make the program another user: the private
// bus checks the peer's user id, and files are checked against it.
TEST(ProgramBench, InsideANamespaceTheProgramIsTheTestsUserAndReachesThePrivateBus) {
    if (std::optional<std::string> refusal = bench::pid_namespace_refusal())
        GTEST_SKIP() << *refusal;
    bench::SessionBus bus;
    bench::Environment environment = bench::Environment::minimal();
    environment.with_bus(bus);
    // && prints "reached" only when dbus-send succeeds, and its reply is thrown away.
    bench::Program program = shell("id -u; dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                   "/org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null && echo reached",
                                   environment, true);
    EXPECT_EQ(program.wait_exit(), 0) << program.stderr_text();
    EXPECT_EQ(program.stdout_lines(), (std::vector<std::string>{std::to_string(::getuid()), "reached"}));
}

TEST(ProgramBench, StandardOutputClosedLeavesOnlyThatDescriptorClosed) {
    bench::Program::Options options = bench::Program::Options::with_output_closed();
    // /dev/fd/N exists only for open descriptors; the report goes to stderr since stdout is the
    // one closed.
    options.arguments = {"-c", "for fd in 0 1 2; do [ -e /dev/fd/$fd ] && echo $fd open >&2 || "
                               "echo $fd closed >&2; done"};
    bench::Program program("/bin/sh", bench::Environment::minimal(), options);
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(program.stderr_lines(), (std::vector<std::string>{"0 open", "1 closed", "2 open"}));
    EXPECT_EQ(program.stdout_text(), "");
}

TEST(ProgramBench, CountsTheBytesWrittenAlsoWhereNothingIsCaptured) {
    bench::Program program = shell("printf 12345 >/dev/null; exec sleep 30",
                                   bench::Environment::minimal());
    // Output sent to /dev/null is never captured, yet the five bytes from printf must still be
    // counted; exec sleep keeps the program alive while polling.
    EXPECT_TRUE(bench::poll_until([&] { return program.bytes_written() == 5; }, 10s))
        << program.bytes_written();
    EXPECT_TRUE(program.running());
}

TEST(ProgramBench, TempDirGoesWithEverythingInside) {
    std::string path;
    {
        bench::TempDir folder;
        path = folder.path();
        std::string file = folder.write_file("a/b/c.txt", "text\n");
        EXPECT_EQ(file, path + "/a/b/c.txt");
        EXPECT_EQ(folder.read_file("a/b/c.txt"), "text\n");
        EXPECT_TRUE(folder.exists("a/b"));
        EXPECT_FALSE(folder.exists("a/x"));
        EXPECT_THROW(folder.read_file("a/x"), std::runtime_error);
        // Removing access to a folder checks that TempDir still deletes everything when the block
        // ends.
        chmod((path + "/a").c_str(), 0);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}
