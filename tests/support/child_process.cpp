/*
 * Starts, watches and ends the bench's child processes. spawn resolves the program with
 * find_executable, collects the descriptors to hand on and forks. The child runs become_child up
 * to execve and writes an errno to a close-on-exec Pipe when a step before exec fails; the parent
 * reads that pipe before returning the pid. wait_for_exit, still_running and terminate then
 * observe and reap the pid, and read_line reads a child's output under a deadline.
 */
#include "child_process.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <system_error>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

// The pointers point into `strings`, which must outlive the result and not be resized; the
// trailing null ends argv or envp.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Runs in the forked child: only async-signal-safe calls from here to exec.
[[noreturn]] void become_child(const char* path, char* const* argv, char* const* envp,
                               const char* working_directory, const int* sources, int count,
                               bool own_process_group, pid_t parent, int error_fd) {
    if (own_process_group)
        setpgid(0, 0);
    // The child gets SIGKILL when the parent thread ends; checking getppid afterwards catches a
    // parent that ended before prctl took effect, as the child has then already been reparented.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);

    // A forked child inherits the parent thread's signal mask, so it is cleared before exec.
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    // An ignored SIGPIPE would survive exec.
    signal(SIGPIPE, SIG_DFL);

    // Lift every source above the targets first, so that no dup2 below
    // overwrites a source still to be handed on.
    int lifted[16];
    // F_DUPFD gives the lowest free descriptor at or above 100, so a lifted copy never equals a
    // target below 16. dup2 onto a different number also leaves the target without close-on-exec,
    // so the targets survive execve. Example: sources {7, 5, 5} become 100, 101, 102 and then 0,
    // 1, 2.
    for (int i = 0; i < count; ++i)
        lifted[i] = fcntl(sources[i], F_DUPFD, 100);
    for (int i = 0; i < count; ++i)
        if (lifted[i] < 0 || dup2(lifted[i], i) < 0)
            goto failed;
    // Closes every descriptor from `count` upward, the lifted copies at 100 and above among them.
    syscall(SYS_close_range, count, ~0U, 0);

    // An empty working directory keeps the test's own.
    if (working_directory[0] != '\0' && chdir(working_directory) != 0)
        goto failed;
    execve(path, argv, envp);

failed:
    int error = errno;
    (void)!write(error_fd, &error, sizeof error);
    _exit(127);
}

}  // namespace

std::string find_executable(const std::string& name) {
    // A name holding a slash is returned without checking that it exists.
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        // An empty PATH entry stands for the current folder: with PATH "/a::/b" the candidates are
        // /a/name, ./name and /b/name, in that order.
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    throw std::runtime_error("no executable \"" + name + "\" in PATH");
}

// The request is taken by value so its output descriptors can be replaced; the log is created with
// mode 0600, truncated, and closed here whether spawn returns or throws.
pid_t spawn_logging_to(SpawnRequest request, const std::string& log_path) {
    int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log_fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot create " + log_path);
    request.stdout_fd = log_fd;
    request.stderr_fd = log_fd;
    try {
        pid_t pid = spawn(request);
        close(log_fd);
        return pid;
    } catch (...) {
        close(log_fd);
        throw;
    }
}

std::string inherited_path_entry() {
    const char* path = getenv("PATH");
    return std::string("PATH=") + (path ? path : "/usr/bin:/bin");
}

pid_t spawn(const SpawnRequest& request) {
    std::string path = find_executable(request.path);
    // argv[0] is the path as requested, not the resolved one.
    std::vector<std::string> argument_strings{request.path};
    argument_strings.insert(argument_strings.end(), request.arguments.begin(),
                            request.arguments.end());
    std::vector<std::string> environment_strings = request.environment;
    std::vector<char*> argv = c_strings(argument_strings);
    std::vector<char*> envp = c_strings(environment_strings);

    // One /dev/null descriptor stands in for every standard stream left at -1.
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0)
        throw std::runtime_error("cannot open /dev/null");
    std::vector<int> sources{request.stdin_fd, request.stdout_fd, request.stderr_fd};
    for (int& fd : sources)
        if (fd < 0)
            fd = null_fd;
    sources.insert(sources.end(), request.extra_fds.begin(), request.extra_fds.end());
    // 16 is the size of the fixed array in become_child.
    if (sources.size() > 16) {
        close(null_fd);
        throw std::runtime_error("too many descriptors for a child");
    }

    Pipe errors;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0)
        become_child(path.c_str(), argv.data(), envp.data(), request.working_directory.c_str(),
                     sources.data(), static_cast<int>(sources.size()), request.own_process_group,
                     parent, errors.write_end());
    close(null_fd);
    if (pid < 0)
        throw std::runtime_error(std::string("fork failed: ") + strerror(errno));
    if (request.own_process_group)
        setpgid(pid, pid);   // also here, so that no signal to the group races the child

    // Closing the parent's write end leaves the child's copy as the only writer, so a read of zero
    // bytes is taken as a started program and a whole int as the child's errno.
    errors.close_write();
    int error = 0;
    ssize_t got;
    do
        got = read(errors.read_end(), &error, sizeof error);
    while (got < 0 && errno == EINTR);
    if (got == sizeof error) {
        // The child has ended with 127 after writing; it is reaped before the throw.
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot start " + path + ": " + strerror(error));
    }
    return pid;
}

std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
    int status = 0;
    // With a pidfd, poll sleeps until the process ends or time runs out and waitpid is then tried
    // once (poll_until with 0 ms); without one, waitpid is retried every 2 ms for the whole
    // time-out.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        struct pollfd entry { pidfd, POLLIN, 0 };
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int ready;
        do {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            ready = poll(&entry, 1, static_cast<int>(std::max<long>(0, left.count())));
        } while (ready < 0 && errno == EINTR);
        close(pidfd);
    }
    bool ended = poll_until(
        [&] {
            pid_t got = waitpid(pid, &status, WNOHANG);
            // ECHILD, a pid already reaped or not a child, counts as ended, and the status
            // returned stays 0.
            return got == pid || (got < 0 && errno == ECHILD);
        },
        pidfd >= 0 ? 0ms : timeout);
    if (!ended)
        return std::nullopt;
    return status;
}

bool still_running(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves an ended child unreaped for a later wait_for_exit; si_pid stays 0 while it
    // runs. A failing waitid, as for a pid that is not a child, gives false.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void terminate(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (wait_for_exit(pid, grace))
        return;
    kill(pid, SIGKILL);
    // The wait after SIGKILL is bounded at 10 s and its result is not checked.
    wait_for_exit(pid, 10s);
}

int exit_code_of(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    // A stopped or continued status gives -1.
    return -1;
}

Pipe::Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe failed: ") + strerror(errno));
    FRead = ends[0];
    FWrite = ends[1];
}

Pipe::~Pipe() {
    close_read();
    close_write();
}

// Either close may be called again; -1 marks an end already closed or released.
void Pipe::close_read() {
    if (FRead >= 0)
        close(FRead);
    FRead = -1;
}

void Pipe::close_write() {
    if (FWrite >= 0)
        close(FWrite);
    FWrite = -1;
}

// After this the destructor leaves the read end open.
int Pipe::release_read() {
    int fd = FRead;
    FRead = -1;
    return fd;
}

std::optional<std::string> read_line(int fd, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        struct pollfd entry { fd, POLLIN, 0 };
        int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char c;
        // One byte per read, so nothing after the line feed is taken from fd and the next call
        // starts at the following line.
        ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file or a read error drops any partial line.
        if (got <= 0)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

}  // namespace bench
