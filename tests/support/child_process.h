#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

using namespace std::chrono_literals;

// How to start a child process. Every descriptor the child gets is named
// here; everything else the test holds stays closed in the child.
struct SpawnRequest {
    std::string path;                        // a name without '/' is looked up in PATH
    std::vector<std::string> arguments;      // after argv[0]
    std::vector<std::string> environment;    // "NAME=value"
    std::string working_directory;           // empty: the test's
    int stdin_fd = -1;                       // -1: /dev/null
    int stdout_fd = -1;                      // -1: /dev/null
    int stderr_fd = -1;                      // -1: /dev/null
    // Handed on as descriptors 3, 4, ... in this order.
    std::vector<int> extra_fds;
    // A process group of its own, so that what it starts can be ended
    // with it.
    bool own_process_group = false;
};

// Starts the process; throws when it cannot. The child dies with the test
// process (strictly: with the thread that started it), so a crashed test
// leaves no server behind.
pid_t spawn(const SpawnRequest& request);

// Starts the process with its standard output and standard error going to
// a fresh file at `log_path`, for servers whose messages matter only when
// they fail to start.
pid_t spawn_logging_to(SpawnRequest request, const std::string& log_path);

// "PATH=..." as this process has it, for servers that look up helpers.
std::string inherited_path_entry();

// Absolute path of an executable: `name` itself when it holds a '/',
// otherwise the first match in this process's PATH. Throws when none.
std::string find_executable(const std::string& name);

// Reaps `pid` once it has ended; its wait status, or nullopt on time-out.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout);
// True while `pid` has not ended (it is not reaped).
bool still_running(pid_t pid);
// SIGTERM, then SIGKILL when it is not gone after `grace`; always reaps.
void terminate(pid_t pid, std::chrono::milliseconds grace = 5s);
// Exit code, or 128 + signal number, of a wait status.
int exit_code_of(int status);

// Waits until `condition` holds, trying again after short pauses; the
// condition, not the pause, decides when the wait ends.
template <typename Condition>
bool poll_until(Condition condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        struct timespec pause { 0, 2'000'000 };
        nanosleep(&pause, nullptr);
    }
}

// A pipe whose ends are closed with the object; both ends close on exec.
class Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int read_end() const { return FRead; }
    int write_end() const { return FWrite; }
    void close_read();
    void close_write();
    // Hands the read end over to the caller, who closes it.
    int release_read();

private:
    int FRead = -1, FWrite = -1;
};

// Reads from `fd` until a line feed, end of file or the time-out; the line
// without its line feed, or nullopt when no whole line came.
std::optional<std::string> read_line(int fd, std::chrono::milliseconds timeout);

}  // namespace bench
