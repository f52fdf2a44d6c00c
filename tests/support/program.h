#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "environment.h"

namespace bench {

using namespace std::chrono_literals;

// A program under test, started with exactly the given environment.
// Standard output and standard error are captured apart, line by line, as
// they arrive. The destructor kills what is still running.
class Program {
public:
    struct Options {
        std::vector<std::string> arguments;   // after argv[0]
        std::string working_directory;        // empty: the test's
        // Run inside its own PID namespace (unshare --pid --fork
        // --mount-proc; without root inside a user namespace that maps the
        // test's user to itself) so that pkill and friends only see its
        // processes. A small init of the bench's own runs there as PID 1:
        // it hands signals on to the program and reaps orphans, so the
        // program behaves as outside. pid() is still the program's own
        // pid. Where the system allows no PID namespace, the constructor
        // throws: a test that needs one skips first when
        // pid_namespace_refusal() says why it cannot be had.
        bool own_pid_namespace = false;
        // Started through sh -c 'exec "$0" "$@" >&-', as a launcher that
        // closes standard output does: the program finds descriptor 1
        // closed, and nothing comes on stdout_lines(). Standard error is
        // still captured.
        bool standard_output_closed = false;

        static Options with_output_closed() {
            Options options;
            options.standard_output_closed = true;
            return options;
        }
    };

    Program(const std::string& path, const Environment& environment);
    Program(const std::string& path, const Environment& environment, Options options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return FPid; }

    // Waits until standard output holds a line equal to `line` (after the
    // lines already matched by earlier waits); true when it came in time.
    bool wait_for_line(std::string_view line, std::chrono::milliseconds timeout = 10s);
    // Same for a line that starts with `prefix`; returns the whole line.
    std::optional<std::string> wait_for_line_starting(std::string_view prefix,
                                                      std::chrono::milliseconds timeout = 10s);
    // The same on standard error, with a position of its own.
    bool wait_for_stderr_line(std::string_view line, std::chrono::milliseconds timeout = 10s);
    std::optional<std::string> wait_for_stderr_line_starting(std::string_view prefix,
                                                             std::chrono::milliseconds timeout = 10s);
    // Waits for the process to end; its exit code, or 128 + signal number
    // when a signal ended it; nullopt on time-out. Also waits until both
    // streams are read to their end.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 10s);
    bool running();

    // Every line seen so far, without line feeds.
    std::vector<std::string> stdout_lines() const;
    std::vector<std::string> stderr_lines() const;
    // Every byte seen so far.
    std::string stdout_text() const;
    std::string stderr_text() const;
    // Bytes the program has handed to write calls so far, wherever they
    // went (wchar of /proc/<pid>/io): a program whose output is closed or
    // on /dev/null can still be waited for by what it wrote.
    std::size_t bytes_written() const;

    // Sends the signal to the process (not to a window's owner).
    void signal(int number);
    // SIGKILL and reap. The program runs in a process group of its own;
    // kill() and the destructor end that whole group, so nothing it
    // started outlives the test unless it left the group.
    void kill();

private:
    // implementation detail, free to change
    struct Capture;
    void start(const std::string& path, const Environment& environment, const Options& options);
    pid_t find_program_in_namespace() const;
    pid_t FPid = -1;
    pid_t FLauncher = -1;   // our child: the program, or unshare around it
    std::optional<int> FExit;
    std::unique_ptr<Capture> FCapture;
};

// Runs a command to its end; returns exit code and captured output.
struct RunResult {
    int exit_code;
    std::string out;
    std::string err;
};
RunResult run(const std::string& path, const std::vector<std::string>& arguments,
              const Environment& environment, std::chrono::milliseconds timeout = 30s);

}  // namespace bench
