/*
 * Tests for the vexal_session program. Each test runs it as a child process through
 * SessionFixture, which supplies a private bus (FBus), a home (FHome) and a work directory (FWork)
 * holding the programs the session may start. The tests check the start-up order: the saved state
 * is printed, startup programs are started, saved windows are activated through wmctrl, and then
 * the window manager runs. They cover how SetConfig, Restart and Shutdown are served on the bus
 * once a window manager run ends, and how the configuration and state files are rewritten. They
 * also check the exit codes and reports the program gives when a step fails.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "session_fixture.h"
#include "vexal_session_fixture.h"

namespace {

using namespace std::chrono_literals;
using session_test::is_stamp_line;
using session_test::PrintTo;
using session_test::lines_of;
using session_test::wait_until;

// Shared fixture for the plain tests; the start, call, write_config and file helpers all act on
// the directories and bus that SessionFixture sets up for each test.
class VexalSession : public testing::Test, protected session_test::SessionFixture {};

// Whether the process is gone from /proc: a child that ends stays there as
// a zombie until its parent collects it.
bool has_ended(pid_t pid, std::chrono::milliseconds timeout = 10s) {
    // Polls until /proc/<pid> disappears, which happens only after the parent has waited for the
    // child; a true result therefore shows that the session manager reaped it, not merely that the
    // program exited.
    return wait_until([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }, timeout);
}

TEST_F(VexalSession, StartsInOrderAndServesTheBusOnlyAfterTheWindowManager) {
    // Of these state lines only "0x01 …" and "0x0000000a" start with a lowercase "0x"; the
    // uppercase "0X03" and the indented " 0x04" are printed but activate nothing.
    write_state("0x01 0 host one\n\nnot a window 0x02\n0X03 x\n 0x04 y\n0x0000000a\n"
                "Session state saved at 1-1-09 14:30:00\n");
    // The second entry has no key; it is still started, and the rewrite at the end of the test
    // gives it an empty key ("=starter-b").
    write_config("[Startup]\na=starter-a\nstarter-b\nc=starter-c\n");
    add_startup_program("starter-a");
    add_startup_program("starter-b");
    // starter-c is killed with SIGTERM only after the bus is served, so it has to be running at
    // that point.
    add_startup_program("starter-c", true);

    auto session = start();
    // The window manager installed by the fixture prints "<name>: run N" and keeps running until
    // end_window_manager_run(N); everything printed before this line happened before the window
    // manager started.
    ASSERT_TRUE(session->wait_for_line("vexal: run 1"));
    EXPECT_EQ(session->stdout_lines(), (std::vector<std::string>{
                                           "Restoring session state: 0x01 0 host one",
                                           "Restoring session state: ",
                                           "Restoring session state: not a window 0x02",
                                           "Restoring session state: 0X03 x",
                                           "Restoring session state:  0x04 y",
                                           "Restoring session state: 0x0000000a",
                                           "Restoring session state: Session state saved at 1-1-09 14:30:00",
                                           "vexal: run 1",
                                       }));
    // Only lines that begin with "0x" name a window; without a blank the
    // id is empty. All of it happened before the window manager started.
    EXPECT_EQ(FWork.read_file("vexal-saw-wmctrl-1"), "-ia|0x01|\n-ia||\n");
    // started_pid gives the pid a startup program ran under, and a value of 0 or less when it
    // never started.
    pid_t starter_a = started_pid("starter-a");
    pid_t starter_b = started_pid("starter-b");
    ASSERT_GT(starter_a, 0);
    ASSERT_GT(starter_b, 0);

    ASSERT_TRUE(on_bus());
    // The name is already owned (on_bus), yet the call must stay unanswered for 300 ms because the
    // bus is served only after the window manager's run has ended.
    auto early = call_later("SetConfig", {"Greeting", "hello"});
    EXPECT_EQ(early.wait_for(300ms), std::future_status::timeout) << "served while the window manager runs";
    // The configuration file is unchanged while the call waits, so SetConfig has not been handled
    // early.
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), "[Startup]\na=starter-a\nstarter-b\nc=starter-c\n");

    // Startup programs that end while the window manager runs are
    // collected at once, not left as zombies for the session.
    EXPECT_TRUE(has_ended(starter_a));
    EXPECT_TRUE(has_ended(starter_b));

    // Ending run 1 lets the queued SetConfig be handled and answered.
    end_window_manager_run(1);
    EXPECT_EQ(early.get().outcome, bench::CallOutcome::Return);
    // The rewrite keeps the order of the startup section, writes the keyless entry as
    // "=starter-b", and appends a new [Session] section after a blank line because none existed.
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"),
              "[Startup]\na=starter-a\n=starter-b\nc=starter-c\n\n[Session]\nGreeting=hello\n");
    // And so are those that end while the bus is served.
    pid_t starter_c = started_pid("starter-c");
    ASSERT_GT(starter_c, 0);
    ::kill(starter_c, SIGTERM);
    EXPECT_TRUE(has_ended(starter_c));
}

// Sends a SetConfig call without waiting for its reply.
DBusPendingCall* send_set_config(bench::BusConnection& connection, const char* key, const char* value) {
    // The call goes to the service name at path "/" on the interface of the same name, matching
    // what call() sends; a 20000 ms reply timeout leaves room for the whole Restart to finish.
    DBusMessage* message = dbus_message_new_method_call(session_test::kService, "/", session_test::kService,
                                                        "SetConfig");
    // libdbus reads each DBUS_TYPE_STRING argument through a pointer to a const char*, which is
    // why the addresses of key and value are passed.
    dbus_message_append_args(message, DBUS_TYPE_STRING, &key, DBUS_TYPE_STRING, &value, DBUS_TYPE_INVALID);
    DBusPendingCall* pending = nullptr;
    // Fills pending, which the caller owns and must hand to answered_with_return exactly once.
    dbus_connection_send_with_reply(connection.get(), message, &pending, 20000);
    dbus_connection_flush(connection.get());
    // After the flush the message has been written out, so this reference can be dropped.
    dbus_message_unref(message);
    return pending;
}

// True only for a method-return reply; an error reply, including the one libdbus makes on timeout,
// gives false. The reply and the pending call are both released here, so a pending call must not
// be used again afterwards.
bool answered_with_return(DBusPendingCall* pending) {
    // Blocks until the reply arrives or the 20 s timeout set in send_set_config runs out.
    dbus_pending_call_block(pending);
    // Steal takes ownership of the reply, so this function has to unref it.
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    bool returned = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    if (reply)
        dbus_message_unref(reply);
    dbus_pending_call_unref(pending);
    return returned;
}

TEST_F(VexalSession, RestartEndsTheSessionAndRepliesWhenTheWindowManagerHasExited) {
    // other-wm is installed so that the configuration can name it; the test then checks that
    // Restart still runs the window manager read at start.
    add_window_manager("other-wm");
    make_state_directory();
    auto session = start();
    ASSERT_TRUE(session->wait_for_line("vexal: run 1"));
    end_window_manager_run(1);
    // This is served because run 1 has already ended.
    ASSERT_EQ(call("SetConfig", {"WindowManager", "other-wm"}).outcome, bench::CallOutcome::Return);

    // Restart is sent from another thread's call so the test can watch the session end and run the
    // window manager again before the reply arrives.
    auto restart = call_later("Restart");
    ASSERT_TRUE(session->wait_for_line("Ending session..."));
    ASSERT_TRUE(session->wait_for_line("Session ended."));
    // The window manager read at start runs again, not the one set since.
    ASSERT_TRUE(session->wait_for_line("vexal: run 2"));
    // The fixture's pkill logs one line per run: first vexalbg, then vexaltray.
    EXPECT_EQ(FWork.read_file("pkill.log"), "vexalbg\nvexaltray\n");
    // With an empty window listing, the state file is the empty listing, a blank line and the time
    // stamp, which lines_of splits into "" and the stamp.
    std::vector<std::string> state = lines_of(state_file());
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[0], "");
    EXPECT_TRUE(is_stamp_line(state[1])) << state[1];

    // A separate connection sends two calls while run 2 is still going, to show they are queued
    // and then answered in the order they were sent.
    bench::BusConnection connection(FBus);
    DBusPendingCall* first = send_set_config(connection, "First", "1");
    DBusPendingCall* second = send_set_config(connection, "Second", "2");
    // The Restart reply is held until the new window manager run ends.
    EXPECT_EQ(restart.wait_for(300ms), std::future_status::timeout) << "replied before the window manager exited";

    // Ending run 2 releases Restart first, and then the two calls that queued behind it.
    end_window_manager_run(2);
    EXPECT_EQ(restart.get().outcome, bench::CallOutcome::Return);
    EXPECT_TRUE(answered_with_return(first));
    EXPECT_TRUE(answered_with_return(second));
    // Both keys are appended in arrival order after the WindowManager set before the restart.
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), "[Session]\nWindowManager=other-wm\nFirst=1\nSecond=2\n");
    EXPECT_TRUE(session->running());
}

TEST_F(VexalSession, ShutdownSavesTheStateStopsTheSiblingDaemonsRepliesAndExits) {
    // A private pid namespace cannot be made everywhere; in that case the test is skipped with the
    // reason bench gives.
    if (std::optional<std::string> refusal = bench::pid_namespace_refusal())
        GTEST_SKIP() << *refusal;
    write_config("[Startup]\nbg=vexalbg\ntray=vexaltray\n");
    add_startup_program("vexalbg", true);
    add_startup_program("vexaltray", true);
    // set_listing fixes what the fixture's wmctrl prints for a listing, which becomes the first
    // line of the saved state.
    set_listing("0x00a00003  0 host Window one\n");
    make_state_directory();
    // Ending run 1 ahead of time makes the window manager exit at once, so the bus is served as
    // soon as the session starts.
    end_window_manager_run(1);

    // pkill sees only the processes of this namespace. The namespace ends
    // with its first program, killing what is left in it: a wrapper keeps
    // it until the test has seen how the daemons were stopped. (The first
    // piece is appended: GCC 12 warns on "'" + a string in optimised builds.)
    std::string wrapper = session_test::write_script(
        FWork, "in-namespace",
        std::string("'").append(bench::program_path("vexal_session")) + "'\ncode=$?\n"
        "while [ ! -e '" + FWork.path() + "/release' ]; do sleep 0.01; done\nexit $code\n");
    // The fixture's logging pkill is swapped for the system one so that it really signals the two
    // daemons in the namespace.
    remove_program("pkill");
    link_tool("pkill", "/usr/bin/pkill");
    bench::Program::Options options;
    options.own_pid_namespace = true;
    // The wrapper becomes the namespace's first process, so it keeps the namespace alive after
    // vexal_session has exited.
    bench::Program session(wrapper, environment(), options);
    ASSERT_GT(started_pid("vexalbg"), 0);
    ASSERT_GT(started_pid("vexaltray"), 0);
    ASSERT_TRUE(session.wait_for_line("vexal: run 1"));
    ASSERT_TRUE(on_bus());

    // Shutdown is answered before the session exits; was_stopped then confirms that the real pkill
    // ended each daemon.
    EXPECT_EQ(call("Shutdown").outcome, bench::CallOutcome::Return);
    EXPECT_TRUE(was_stopped("vexalbg"));
    EXPECT_TRUE(was_stopped("vexaltray"));
    // Creating the release file lets the wrapper exit with the session's own exit code.
    FWork.write_file("release", "");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.stdout_lines(), (std::vector<std::string>{"vexal: run 1", "Ending session...", "Session ended."}));
    EXPECT_EQ(session.stderr_text(), "");
    // Saved state: the listing line as printed, a blank line, then the stamp.
    std::vector<std::string> state = lines_of(state_file());
    ASSERT_EQ(state.size(), 3u);
    EXPECT_EQ(state[0], "0x00a00003  0 host Window one");
    EXPECT_EQ(state[1], "");
    EXPECT_TRUE(is_stamp_line(state[2])) << state[2];
}

TEST_F(VexalSession, SetConfigRewritesTheFileAtOnce) {
    auto session = start_serving();

    // Each step shows the whole file after its call. Keys match case-insensitively and keep the
    // spelling already stored. A key starting with ";" is written alone as a comment line and its
    // value is dropped. A value may itself contain "=".
    struct Step {
        std::string key, value, file;
    } steps[] = {
        {"WindowManager", "openbox", "[Session]\nWindowManager=openbox\n"},
        {"windowmanager", "xfwm", "[Session]\nWindowManager=xfwm\n"},
        {";note", "not written", "[Session]\nWindowManager=xfwm\n;note\n"},
        {"Panel", "a=b", "[Session]\nWindowManager=xfwm\n;note\nPanel=a=b\n"},
        {";x=1", "not written", "[Session]\nWindowManager=xfwm\n;note\nPanel=a=b\n;x=1\n"},
    };
    // Steps share one file, so each expectation depends on the steps before it.
    for (const Step& step : steps) {
        EXPECT_EQ(call("SetConfig", {step.key, step.value}).outcome, bench::CallOutcome::Return) << step.key;
        EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), step.file) << step.key;
    }

    // Any SetConfig rewrites the whole file, even with an empty key that adds nothing.
    write_config("; head\n\n[Startup]\n a = xterm \n\n\n");
    EXPECT_EQ(call("SetConfig", {"", "ignored"}).outcome, bench::CallOutcome::Return);
    // The rewrite drops blank lines and trims blanks around keys and values, keeps the comment,
    // and adds no [Session] section for the empty key.
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), "; head\n[Startup]\na=xterm\n");
}

// A call of a megabyte comes in within one turn of the loop, not 2 KiB a
// turn (some 25 s); the limit is generous, the time it takes is a small
// part of a second.
TEST_F(VexalSession, AnswersALargeSetConfigAtOnceAndWritesIt) {
    auto session = start_serving();
    // A value of 1 MiB, which the comment above sizes against a 2 KiB-per-turn read.
    const std::string value(1024 * 1024, 'v');

    // The 10 s limit is far above the time the call is expected to take.
    EXPECT_EQ(call("SetConfig", {"Large", value}, 10s).outcome, bench::CallOutcome::Return);
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), "[Session]\nLarge=" + value + "\n");
}

TEST_F(VexalSession, RefusesSettingsThatAreNotOneKeyAndOneValue) {
    // The extra blanks and the blank line would be trimmed or dropped by any rewrite, so finding
    // the file byte for byte the same at the end proves no call wrote it.
    const std::string original = "; mine\n\n[Session]\n  WindowManager = vexal  \n";
    write_config(original);
    auto session = start_serving();

    struct Refused {
        const char* name;
        std::vector<bench::CallArgument> arguments;
    };
    // Each argument list is either not exactly two strings, or its strings could add lines or
    // sections (line feed, carriage return, "=" in the key, "[" opening a key); every one must be
    // refused with InvalidArgs.
    const std::vector<Refused> refused = {
        {"line feed in key", {std::string("a\n[Startup]\nx"), std::string("evil")}},
        {"line feed in value", {std::string("WindowManager"), std::string("vexal\n[Startup]\nx=evil")}},
        {"carriage return in value", {std::string("WindowManager"), std::string("vexal\r")}},
        {"equals in key", {std::string("a=b"), std::string("c")}},
        {"key opens a section", {std::string("[Startup"), std::string("x]")}},
        {"no arguments", {}},
        {"key alone", {std::string("WindowManager")}},
        {"number as key", {int32_t(1), std::string("x")}},
        {"number as value", {std::string("WindowManager"), int32_t(2)}},
        {"three strings", {std::string("WindowManager"), std::string("evil"), std::string("x")}},
        {"two strings and a number", {std::string("WindowManager"), std::string("evil"), int32_t(3)}},
    };
    for (const Refused& refusal : refused) {
        bench::CallResult result = bench::call_with_arguments(FBus, session_test::kService, "/", session_test::kService,
                                                              "SetConfig", refusal.arguments);
        EXPECT_EQ(result.outcome, bench::CallOutcome::Error) << refusal.name;
        EXPECT_EQ(result.error_name, "org.freedesktop.DBus.Error.InvalidArgs") << refusal.name;
    }
    // No refused call wrote anything.
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), original);
    EXPECT_TRUE(session->running());
}

TEST_F(VexalSession, SetConfigThatCannotMakeTheDirectoryEndsWithoutAReply) {
    auto session = start_serving();
    // A plain file at .config makes creating the configuration directory fail.
    FHome.write_file(".config", "a file where the directory belongs");

    // The session dies before replying, so the call ends without any reply at all, not with an
    // error reply.
    EXPECT_EQ(call("SetConfig", {"WindowManager", "openbox"}).outcome, bench::CallOutcome::NoReply);
    EXPECT_EQ(session->wait_exit(), 217);
    std::vector<std::string> report = session->stderr_lines();
    ASSERT_GE(report.size(), 2u);
    // The second stderr line names the directory with a trailing slash; the first line is the
    // unhandled-exception header that the failure tests check.
    EXPECT_EQ(report[1], "EInOutError: Could not create directory \"" + FHome.path() + "/.config/\"");
    EXPECT_EQ(FHome.read_file(".config"), "a file where the directory belongs");
}

TEST_F(VexalSession, ServesOnceItOwnsTheNameThatAnotherHeldAtStart) {
    // Another connection takes the service name first, so the session's request has to wait in the
    // queue.
    auto holder = std::make_unique<bench::BusConnection>(FBus);
    ASSERT_TRUE(holder->request_name(session_test::kService));
    end_window_manager_run(1);
    auto session = start();
    // The window manager runs only after the name was requested.
    ASSERT_TRUE(session->wait_for_line("vexal: run 1"));
    std::string holder_name = holder->unique_name();
    // Destroying the holder closes its connection, and the bus hands the name to the next in the
    // queue.
    holder.reset();
    // Reads the current owner's unique name from the bus daemon; while nobody owns the name
    // GetNameOwner fails and this gives "".
    auto owner = [&] {
        bench::CallResult result = bench::call(FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "GetNameOwner", {session_test::kService});
        return result.outcome == bench::CallOutcome::Return ? result.string_arguments.at(0) : std::string();
    };
    // Waits until the name has passed from the holder to the session.
    ASSERT_TRUE(wait_until([&] {
        std::string now = owner();
        return !now.empty() && now != holder_name;
    }));

    // Once it owns the name, the session serves it like one that got the name at once.
    EXPECT_EQ(call("SetConfig", {"Queued", "then served"}).outcome, bench::CallOutcome::Return);
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), "[Session]\nQueued=then served\n");
}

TEST_F(VexalSession, CallsOfOtherMembersOrInterfacesGetNoReply) {
    auto session = start_serving();

    // Each entry uses the service's name at "/" but with a member or interface the session does
    // not handle, including an empty interface and the standard Introspectable and Peer
    // interfaces.
    struct Call {
        std::string interface, member;
    } ignored[] = {
        {session_test::kService, "Reboot"},
        {"", "Restart"},
        {"org.example.Other", "Shutdown"},
        {"org.freedesktop.DBus.Introspectable", "Introspect"},
        {"org.freedesktop.DBus.Peer", "Ping"},
    };
    // The calls run in parallel, so the five 1500 ms timeouts take about 1.5 s together instead of
    // one after another.
    std::vector<std::future<bench::CallResult>> pending;
    for (const Call& c : ignored)
        pending.push_back(std::async(std::launch::async, [&, c] {
            return bench::call(FBus, session_test::kService, "/", c.interface, c.member, {}, 1500ms);
        }));
    for (std::size_t i = 0; i < pending.size(); ++i)
        EXPECT_EQ(pending[i].get().outcome, bench::CallOutcome::NoReply) << ignored[i].member;

    // Still serving, and at any object path.
    EXPECT_EQ(bench::call(FBus, session_test::kService, "/any/path", session_test::kService, "SetConfig",
                          {"Still", "serving"}, 5s)
                  .outcome,
              bench::CallOutcome::Return);
    // Nothing was printed for the ignored calls.
    EXPECT_EQ(session->stdout_lines(), std::vector<std::string>{"vexal: run 1"});
}

TEST_F(VexalSession, ServesTheBusWhenItsStarterLeftChildEndingsIgnored) {
    // The startup program outlives the window manager, so its end cannot be collected before the
    // bus is served.
    write_config("[Startup]\nstays=stayer\n");
    add_startup_program("stayer", true);
    // An ignored SIGCHLD survives exec; the startup program outlives the
    // window manager.
    auto session = start_serving(environment(), {"env", "--ignore-signal=CHLD"});
    ASSERT_GT(started_pid("stayer"), 0);

    // Served even though child endings are ignored.
    EXPECT_EQ(call("SetConfig", {"Served", "yes"}).outcome, bench::CallOutcome::Return);
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), "[Startup]\nstays=stayer\n\n[Session]\nServed=yes\n");
}

// A launcher that closes standard output leaves descriptor 1 free, and the
// bus connection must not take it: the session manager prints the saved
// state, owns its name and serves as with output on /dev/null, and the
// programs it starts write there too.
TEST_F(VexalSession, ServesTheBusWithItsOutputClosed) {
    write_state("0x01 0 host one\n");
    end_window_manager_run(1);
    // The shell closes descriptor 1 and then execs into the session manager given as $0.
    auto session = start_through({"/bin/sh", "-c", "exec \"$0\" >&-"}, environment());
    // If the session already died, wait_exit(0s) reports its exit code in the failure message;
    // otherwise it prints -1.
    ASSERT_TRUE(on_bus()) << "exit code " << session->wait_exit(0s).value_or(-1);

    EXPECT_EQ(call("SetConfig", {"Served", "yes"}).outcome, bench::CallOutcome::Return);
    EXPECT_EQ(FHome.read_file(".config/vexal-session.conf"), "[Session]\nServed=yes\n");
    EXPECT_TRUE(session->running());
    // With descriptor 1 closed, neither the restored state nor the window manager's line reach the
    // harness's output pipe.
    EXPECT_EQ(session->stdout_text(), "");
    EXPECT_EQ(session->stderr_text(), "");
}

// A field of the process's status in /proc ("PPid", "State"), empty once
// the process is gone.
std::string status_field(pid_t pid, const std::string& field) {
    // Each status line reads "Field:\t value"; if the process is gone the file does not open, the
    // loop does not run, and "" is returned.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // Only the line that starts with the field name and ":\t" matches, so "PPid" does not match
    // "Pid".
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":\t"))
            return line.substr(field.size() + 2);
    return "";
}

TEST_F(VexalSession, CollectsTheChildrenItTookOverFromItsStarterWhileServing) {
    // The usual start-up script: programs started in the background, then
    // exec. They end only when the test says so, once the session serves.
    std::string children = FWork.path() + "/children";
    // Each child waits until the gate file exists, so it cannot end before the session serves.
    std::string gate = FWork.path() + "/children-may-end";
    std::string child = "{ while [ ! -e '" + gate + "' ]; do sleep 0.01; done; } & ";
    // The pids are written to a .part file and then renamed, so the test never reads a
    // half-written file. exec keeps the shell's pid, which makes both children the session
    // manager's own.
    std::string script = child + "first=$!; " + child + "echo $first $! > '" + children + ".part'; " +
                         "mv '" + children + ".part' '" + children + "'; exec \"$0\"";
    auto session = start_serving(environment(), {"/bin/sh", "-c", script});
    // The file appears only after both children have started.
    ASSERT_TRUE(wait_until([&] { return FWork.exists("children"); }));
    std::istringstream pids(FWork.read_file("children"));
    pid_t first = 0;
    pid_t second = 0;
    ASSERT_TRUE(pids >> first >> second);
    // Both children are the session manager's children, so only it can reap them.
    EXPECT_EQ(status_field(first, "PPid"), std::to_string(session->pid()));
    EXPECT_EQ(status_field(second, "PPid"), std::to_string(session->pid()));

    // Opening the gate lets both children end while the session serves; has_ended passes only if
    // it reaps them.
    FWork.write_file("children-may-end", "");
    EXPECT_TRUE(has_ended(first, 30s)) << status_field(first, "State");
    EXPECT_TRUE(has_ended(second, 30s)) << status_field(second, "State");
    EXPECT_EQ(call("SetConfig", {"Served", "yes"}).outcome, bench::CallOutcome::Return);
}

TEST_F(VexalSession, EndsTheSessionAlsoWhenThePkillRunsCannotStart) {
    // The fixture's pkill records every run that started.
    make_state_directory();
    // A copy of the fixture's environment, so that only this session runs with the preloaded
    // library.
    bench::Environment environment = this->environment();
    // The window manager's fork and wmctrl's as the state is saved go
    // through; the two pkill runs are refused.
    environment.set("LD_PRELOAD", FORK_REFUSAL_LIBRARY)
        .set("FORK_REFUSAL_ALLOWED", "2")
        // The preloaded library comes before the sanitizers' run-time.
        .set("ASAN_OPTIONS", "verify_asan_link_order=0");
    // One of the two allowed forks is the window manager; the other is wmctrl when the state is
    // saved at Shutdown.
    auto session = start_serving(environment);

    EXPECT_EQ(call("Shutdown").outcome, bench::CallOutcome::Return);
    EXPECT_EQ(session->wait_exit(), 0) << session->stderr_text();
    EXPECT_EQ(session->stdout_lines(), (std::vector<std::string>{"vexal: run 1", "Ending session...", "Session ended."}));
    // The log would exist if any pkill run had started.
    EXPECT_FALSE(FWork.exists("pkill.log")) << "a pkill run was not refused";
    std::vector<std::string> state = lines_of(state_file());
    // The saved state is still written in full: the listing, a blank line and the stamp.
    ASSERT_EQ(state.size(), 2u);
    EXPECT_TRUE(is_stamp_line(state[1])) << state[1];
}

// One start case: name labels the test through CaseName, prepare edits the fixture and environment
// before start, and window_manager_line is the line the chosen window manager prints.
struct StartCase {
    const char* name;
    std::function<void(session_test::SessionFixture&, bench::Environment&)> prepare;
    const char* window_manager_line;
};

// Parameterised fixture; each case picks which window manager the session runs.
class VexalSessionStart : public testing::TestWithParam<StartCase>, protected session_test::SessionFixture {};

TEST_P(VexalSessionStart, RunsTheConfiguredWindowManager) {
    add_window_manager("other-wm");
    bench::Environment environment = this->environment();
    // prepare runs before start, so its files and variables are in place when the configuration is
    // read.
    GetParam().prepare(*this, environment);
    auto session = start(environment);
    EXPECT_TRUE(session->wait_for_line(GetParam().window_manager_line)) << session->stderr_text();
}

// Every case expects other-wm or sub/wm instead of the default vexal, so each proves that its
// configuration was read.
INSTANTIATE_TEST_SUITE_P(
    Cases, VexalSessionStart,
    testing::Values(
        StartCase{"AnyLetterCase",
                  [](session_test::SessionFixture& f, bench::Environment&) {
                      // Section and key names match in any letter case, and blanks around "=" are
                      // trimmed.
                      f.write_config("[session]\nwindowmanager = other-wm\n");
                  },
                  "other-wm: run 1"},
        StartCase{"FirstOfTwoSessionSections",
                  [](session_test::SessionFixture& f, bench::Environment&) {
                      // The first [Session] section wins; a later one does not override it.
                      f.write_config("[Session]\nWindowManager=other-wm\n[Session]\nWindowManager=vexal\n");
                  },
                  "other-wm: run 1"},
        StartCase{"HomeWithTrailingSlash",
                  [](session_test::SessionFixture& f, bench::Environment& e) {
                      // The single quotes around the value are removed before the program is
                      // looked up.
                      f.write_config("[Session]\nWindowManager='other-wm'\n");
                      // A HOME with a trailing slash still finds the configuration.
                      e.set("HOME", f.FHome.path() + "/");
                  },
                  "other-wm: run 1"},
        StartCase{"RelativeNameWithASlashFoundOnPath",
                  [](session_test::SessionFixture& f, bench::Environment&) {
                      std::filesystem::create_directory(f.FWork.path() + "/sub");
                      // The name with a slash is created under FWork/sub and must still be found.
                      f.add_window_manager("sub/wm");
                      f.write_config("[Session]\nWindowManager=sub/wm\n");
                  },
                  "sub/wm: run 1"},
        StartCase{"TemporaryDirectoryWithoutHome",
                  [](session_test::SessionFixture& f, bench::Environment& e) {
                      f.write_config("[Session]\nWindowManager=other-wm\n");
                      // Without HOME, the configuration is read under TMPDIR.
                      e.unset("HOME").set("TMPDIR", f.FHome.path());
                  },
                  "other-wm: run 1"}),
    session_test::CaseName());

// Starting and running the window manager must create neither the configuration directory nor the
// state directory.
TEST_F(VexalSession, CreatesNoFileAtStart) {
    auto session = start();
    ASSERT_TRUE(session->wait_for_line("vexal: run 1"));
    EXPECT_FALSE(FHome.exists(".config"));
    EXPECT_FALSE(FHome.exists(".vexal"));
}

// One failing configuration: report is the expected second stderr line, and started lists the
// programs that must have run before the failure.
struct FailureCase {
    const char* name;
    const char* config;
    const char* report;
    // Checked only as started; programs not listed may or may not have run.
    std::vector<std::string> started;
    // Whether the failure came after the saved windows were re-activated.
    bool windows_restored;
};

class VexalSessionFailure : public testing::TestWithParam<FailureCase>, protected session_test::SessionFixture {};

TEST_P(VexalSessionFailure, EndsWithTheReportBeforeTheWindowManager) {
    // These programs are installed in every case; which ones start depends on the case's
    // configuration.
    for (const char* program : {"starter-a", "xclock", "ignored", "xterm"})
        add_startup_program(program);
    write_config(GetParam().config);
    write_state("0x01 0 host one\n");
    auto session = start();
    // Exit code 217 always comes with an "An unhandled exception occurred at $" header.
    EXPECT_EQ(session->wait_exit(), 217);
    std::vector<std::string> report = session->stderr_lines();
    ASSERT_GE(report.size(), 2u);
    EXPECT_TRUE(report[0].starts_with("An unhandled exception occurred at $")) << report[0];
    EXPECT_EQ(report[1], GetParam().report);
    // The saved state is printed before any program starts; the window
    // manager never ran.
    EXPECT_EQ(session->stdout_lines(), std::vector<std::string>{"Restoring session state: 0x01 0 host one"});
    // The windows are re-activated only once every startup program runs.
    EXPECT_EQ(wmctrl_calls(), GetParam().windows_restored ? std::vector<std::string>{"-ia|0x01|"}
                                                           : std::vector<std::string>{});
    // Programs before the failing entry started; for example, in the first case starter-a and
    // xclock ran before the empty "c=".
    for (const std::string& program : GetParam().started)
        EXPECT_GT(started_pid(program), 0) << program;
}

// ";" marks a comment but "#" does not; values are never split at blanks; double quotes are
// removed. Only the window manager cases fail after the windows were re-activated.
INSTANTIATE_TEST_SUITE_P(
    Cases, VexalSessionFailure,
    testing::Values(
        FailureCase{"EmptyStartupValueAfterOthers", "[Startup]\na=starter-a\n;b=ignored\nxclock\nc=\n",
                    "EProcess: Cannot execute empty command-line", {"starter-a", "xclock"}, false},
        FailureCase{"StartupNameIsNotSplit", "[Startup]\nx=xterm -e top\n",
                    "EProcess: Executable not found: \"xterm -e top\"", {}, false},
        FailureCase{"HashedStartupLineIsAProgram", "[Startup]\n#panel\n",
                    "EProcess: Executable not found: \"#panel\"", {}, false},
        FailureCase{"QuotedWindowManagerIsOneName", "[Session]\nWindowManager=\"my wm\"\n",
                    "EProcess: Executable not found: \"my wm\"", {}, true},
        FailureCase{"EmptyWindowManager", "[Session]\nWindowManager=\n",
                    "EProcess: Cannot execute empty command-line", {}, true}),
    session_test::CaseName());

// The session manager, started on the bus at `address`, ends with exit code
// 1 and the one line `report` followed by libdbus's message; no window
// manager ran.
void expect_bus_failure(const session_test::SessionFixture& fixture, const std::string& address,
                        const std::string& report) {
    // Only the bus address changes, so the session fails at the bus step with everything else as
    // usual.
    bench::Environment environment = fixture.environment();
    environment.set("DBUS_SESSION_BUS_ADDRESS", address);
    auto session = fixture.start(environment);
    // A bus failure exits with 1, unlike the 217 of an unhandled exception.
    EXPECT_EQ(session->wait_exit(), 1);
    std::vector<std::string> lines = session->stdout_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(report)) << lines[0];
    // The line must be longer than report, which shows that libdbus's text follows it.
    EXPECT_GT(lines[0].size(), report.size()) << "no message from libdbus";
}

TEST_F(VexalSession, WithoutASessionBusReportsAndStartsNothing) {
    // No socket exists at this path, so connecting fails.
    expect_bus_failure(*this, "unix:path=" + FWork.path() + "/no-bus-here", "Error: Failed to connect to D-Bus: ");
}

TEST_F(VexalSession, ABusThatRefusesTheNameIsReportedAndStartsNothing) {
    // A private session bus that allows any name to be owned except the service's own, so the
    // connection succeeds and only the name request fails.
    std::string configuration = FWork.write_file("refusing.conf", R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + FWork.path() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <deny own=")" + std::string(session_test::kService) + R"("/>
  </policy>
</busconfig>
)");
    bench::Program::Options options;
    // --nofork keeps the daemon a child of this Program, and --print-address=1 writes its address
    // on stdout.
    options.arguments = {"--config-file=" + configuration, "--nofork", "--nopidfile", "--print-address=1"};
    bench::Program bus("/usr/bin/dbus-daemon", bench::Environment::minimal(), options);
    // The first stdout line starting with "unix:" is the address the session should connect to.
    std::optional<std::string> address = bus.wait_for_line_starting("unix:");
    ASSERT_TRUE(address) << bus.stderr_text();

    expect_bus_failure(*this, *address, "Error: Failed to register D-Bus name: ");
}

// A listing far longer than a pipe holds, in lines of 34 bytes: the cut at
// byte 1024 falls 4 bytes into line 31, inside its window id.
std::string long_listing() {
    // 3000 lines of 34 bytes is 102000 bytes.
    std::string listing;
    for (int line = 1; line <= 3000; ++line) {
        char text[64];
        // "0x" plus 8 hex digits, " 0 host " and the title padded to 15 characters, plus the line
        // feed, make 34 bytes.
        std::snprintf(text, sizeof text, "0x%08x 0 host %-15s\n", line, ("title " + std::to_string(line)).c_str());
        listing += text;
    }
    return listing;
}

TEST_F(VexalSession, KeepsTheFirst1024BytesOfALongListingAndRestoresFromThem) {
    const std::string listing = long_listing();
    // Checks the assumed line length before the offsets below rely on it.
    ASSERT_EQ(listing.substr(0, 34).size(), 34u);
    ASSERT_EQ(listing[33], '\n');
    set_listing(listing);
    make_state_directory();
    {
        auto session = start_serving();
        ASSERT_EQ(call("Shutdown").outcome, bench::CallOutcome::Return);
        ASSERT_EQ(session->wait_exit(), 0);
    }
    std::string state = state_file();
    // 1024 bytes of listing, a line feed, and a stamp line with its own line feed.
    ASSERT_GT(state.size(), 1025u);
    EXPECT_EQ(state.substr(0, 1024), listing.substr(0, 1024));
    EXPECT_EQ(state.substr(1024, 1), "\n");
    // The range from byte 1025 up to, but not including, the final line feed is the stamp line.
    EXPECT_TRUE(is_stamp_line(state.substr(1025, state.size() - 1026))) << state.substr(1025);
    EXPECT_EQ(state.back(), '\n');

    // Run 2 is ended in advance, so the second start reaches it directly.
    end_window_manager_run(2);
    auto next = start();
    ASSERT_TRUE(next->wait_for_line("vexal: run 2"));
    std::vector<std::string> expected_output;
    for (const std::string& line : lines_of(state))
        expected_output.push_back("Restoring session state: " + line);
    expected_output.push_back("vexal: run 2");
    EXPECT_EQ(next->stdout_lines(), expected_output);
    std::vector<std::string> expected_calls;
    for (int line = 1; line <= 30; ++line) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08x", line);
        expected_calls.push_back(std::string("-ia|") + id + "|");
    }
    expected_calls.push_back("-ia||");
    EXPECT_EQ(wmctrl_calls(), expected_calls);
}

// One case where saving the state fails; report_start is how the second stderr line begins.
struct SaveFailureCase {
    const char* name;
    bool has_state_directory;
    bool has_wmctrl;
    // A state directory that takes no new files: the state file is then
    // written in place, not replaced.
    bool closed_directory;
    // The three cases: wmctrl missing, wmctrl missing with the directory closed, and the state
    // directory missing.
    const char* report_start;
};

class VexalSessionSaveFailure : public testing::TestWithParam<SaveFailureCase>,
                                protected session_test::SessionFixture {};

TEST_P(VexalSessionSaveFailure, KeepsThePreviousStateAndEndsWithoutAReply) {
    const std::string previous = "previous session\n";
    if (GetParam().has_state_directory)
        write_state(previous);
    if (!GetParam().has_wmctrl)
        remove_program("wmctrl");
    // While held, this keeps .vexal closed to new files for the session's run.
    std::optional<session_test::ReadOnlyDirectory> closed;
    std::vector<std::string> launcher;
    if (GetParam().closed_directory) {
        closed.emplace(FHome.path() + "/.vexal");
        // No launcher is returned where permissions do not stop writes, and the case is then
        // skipped.
        std::optional<std::vector<std::string>> held =
            session_test::launcher_held_by_permissions(FHome.path() + "/.vexal");
        if (!held)
            GTEST_SKIP() << session_test::kPermissionsCannotHold;
        launcher = *held;
    }
    // launcher is empty unless the directory is closed, which means a direct start.
    auto session = start_serving(environment(), launcher);

    // The session dies before answering, so Shutdown ends without a reply.
    EXPECT_EQ(call("Shutdown").outcome, bench::CallOutcome::NoReply);
    EXPECT_EQ(session->wait_exit(), 217);
    std::vector<std::string> expected_output = {"vexal: run 1", "Ending session..."};
    if (GetParam().has_state_directory)
        expected_output.insert(expected_output.begin(), "Restoring session state: previous session");
    // "Session ended." is missing because the failure came while the state was saved.
    EXPECT_EQ(session->stdout_lines(), expected_output) << "the session was reported ended";
    std::vector<std::string> report = session->stderr_lines();
    ASSERT_GE(report.size(), 2u);
    EXPECT_TRUE(report[1].starts_with(GetParam().report_start)) << report[1];
    if (GetParam().has_state_directory) {
        EXPECT_EQ(state_file(), previous);
        std::vector<std::string> names;
        // Collects every name in the state directory, to check that the failed save left nothing
        // beside the state file.
        for (const auto& entry : std::filesystem::directory_iterator(FHome.path() + "/.vexal"))
            names.push_back(entry.path().filename());
        // Only the previous state file is there, still with its old text.
        EXPECT_EQ(names, std::vector<std::string>{"session.log"});
    }
}

// The first two cases differ only in whether the directory takes new files, so the state must
// survive both ways of writing it.
INSTANTIATE_TEST_SUITE_P(
    Cases, VexalSessionSaveFailure,
    testing::Values(SaveFailureCase{"WmctrlMissing", true, false, false, "EProcess: Executable not found: \"wmctrl\""},
                    SaveFailureCase{"WmctrlMissingInAClosedDirectory", true, false, true,
                                    "EProcess: Executable not found: \"wmctrl\""},
                    SaveFailureCase{"StateDirectoryMissing", false, true, false, "EInOutError: Cannot write \""}),
    session_test::CaseName());

// Creates and maps a 200×100 window titled name on the root, returning its id.
xcb_window_t create_named_window(bench::XClient& x, const std::string& name) {
    xcb_connection_t* connection = x.connection();
    xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen()->root_visual, 0, nullptr);
    // WM_NAME is the title that wmctrl -l shows and that the test waits for.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(name.size()), name.data());
    xcb_map_window(connection, window);
    // Flushes so the server has the window before anyone asks wmctrl about it.
    xcb_flush(connection);
    return window;
}

// The root window's _NET_ACTIVE_WINDOW, or XCB_NONE if the property is missing or is not exactly
// one 32-bit window.
xcb_window_t active_window(bench::XClient& x) {
    // Asks for at most one 32-bit item starting at offset 0.
    xcb_get_property_cookie_t cookie =
        xcb_get_property(x.connection(), 0, x.root(), x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    bench::XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.connection(), cookie, nullptr),
                                                  &std::free);
    // A value of 4 bytes is one window id.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_NONE;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Formats an id as "0x%08x", the form used in the listings, so -ia gets the id the way the listing
// names it.
std::string window_id_text(xcb_window_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", window);
    return text;
}

// A real X server, window manager and wmctrl: the saved listing must equal wmctrl -l, and the next
// start must activate the listed windows.
TEST_F(VexalSession, SavesTheWindowsThatWmctrlListsAndActivatesThemAtTheNextStart) {
    bench::XServer server;
    bench::WindowManager window_manager(server);
    bench::XClient x(server);
    xcb_window_t first = create_named_window(x, "first window");
    xcb_window_t second = create_named_window(x, "second window");
    ASSERT_TRUE(wait_until([&] {
        std::string listing = window_manager.wmctrl("-l");
        return listing.find("first window") != std::string::npos &&
               listing.find("second window") != std::string::npos;
    }));
    // The fixture's wmctrl is replaced by the system one, so Shutdown saves what the window
    // manager really lists.
    remove_program("wmctrl");
    link_tool("wmctrl", "/usr/bin/wmctrl");
    make_state_directory();
    bench::Environment environment = this->environment();
    environment.set("DISPLAY", server.display());
    {
        auto session = start_serving(environment);
        ASSERT_EQ(call("Shutdown").outcome, bench::CallOutcome::Return);
        ASSERT_EQ(session->wait_exit(), 0);
    }
    std::string listing = window_manager.wmctrl("-l");
    std::string state = state_file();
    // The state starts with the listing exactly as wmctrl -l prints it, and is followed by a blank
    // line and the stamp.
    ASSERT_GT(state.size(), listing.size());
    EXPECT_EQ(state.substr(0, listing.size()), listing);
    std::vector<std::string> after = lines_of(state.substr(listing.size()));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], "");
    EXPECT_TRUE(is_stamp_line(after[1])) << after[1];

    // Activating the first window now means the check below only passes if the restore changed the
    // active window.
    window_manager.wmctrl({"-ia", window_id_text(first)});
    ASSERT_TRUE(x.wait_until([&] { return active_window(x) == first; }));
    // Run 2 is ended in advance so the second start gets past its window manager step.
    end_window_manager_run(2);
    auto next = start(environment);
    ASSERT_TRUE(next->wait_for_line("vexal: run 2"));
    // The listed windows were activated in order, the last one stays so.
    EXPECT_TRUE(x.wait_until([&] { return active_window(x) == second; }));
}

}  // namespace
