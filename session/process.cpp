#include "process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#include "descriptor.h"
#include "text_file.h"

namespace {

constexpr int kCannotExecuteStatus = 127;
constexpr int kCouldNotStartStatus = -1;

// Descriptors for a child's standard streams; -1 keeps the inherited one.
struct TChildStreams {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Everything the child needs is prepared before the fork, so that the
// child only rewires descriptors and executes.
class TCommand {
public:
    TCommand(const std::string& AName, const std::vector<std::string>& AArguments)
        : FFile(find_executable(AName)) {
        FStrings.push_back(AName);
        FStrings.insert(FStrings.end(), AArguments.begin(), AArguments.end());
        for (std::string& text : FStrings)
            FArgv.push_back(text.data());
        FArgv.push_back(nullptr);
    }

    [[noreturn]] void ExecuteInChild(const TChildStreams& AStreams) const {
        if (AStreams.input >= 0)
            ::dup2(AStreams.input, STDIN_FILENO);
        if (AStreams.output >= 0)
            ::dup2(AStreams.output, STDOUT_FILENO);
        if (AStreams.error >= 0)
            ::dup2(AStreams.error, STDERR_FILENO);
        ::execv(FFile.c_str(), FArgv.data());
        ::_exit(kCannotExecuteStatus);
    }

private:
    std::string FFile;
    std::vector<std::string> FStrings;
    std::vector<char*> FArgv;
};

pid_t fork_or_raise() {
    pid_t pid = ::fork();
    if (pid < 0)
        throw EProcess("Failed to Fork process");
    return pid;
}

pid_t spawn(const std::string& name, const std::vector<std::string>& arguments,
            const TChildStreams& streams = {}) {
    TCommand command(name, arguments);
    pid_t pid = fork_or_raise();
    if (pid == 0)
        command.ExecuteInChild(streams);
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

// A descriptor numbered above the standard streams, so that wiring one
// child stream never overwrites the source of another.
TDescriptor above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO)
        return TDescriptor(fd);
    TDescriptor original(fd);
    return TDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

// Reads to the end of the stream and keeps the first `keep` bytes.
std::string read_keeping(int fd, std::size_t keep) {
    std::string kept;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return kept;
        std::size_t room = keep - kept.size();
        kept.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
}

// While the shell runs, an interrupt from the terminal is the shell's to
// handle, and its end is collected here, not by anyone else.
class TShellWaitSignals {
public:
    TShellWaitSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &FInterrupt);
        ::sigaction(SIGQUIT, &ignore, &FQuit);
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        ::sigprocmask(SIG_BLOCK, &child, &FMask);
    }
    ~TShellWaitSignals() { Restore(); }
    TShellWaitSignals(const TShellWaitSignals&) = delete;
    TShellWaitSignals& operator=(const TShellWaitSignals&) = delete;

    void Restore() const {
        ::sigaction(SIGINT, &FInterrupt, nullptr);
        ::sigaction(SIGQUIT, &FQuit, nullptr);
        ::sigprocmask(SIG_SETMASK, &FMask, nullptr);
    }

private:
    struct sigaction FInterrupt {};
    struct sigaction FQuit {};
    sigset_t FMask {};
};

// The first directory of PATH that holds a file of that name; an empty
// element, which would name the current directory, is passed over.
std::optional<std::string> find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view directories = path ? path : "";
    while (!directories.empty()) {
        std::size_t colon = directories.find(':');
        std::string directory(directories.substr(0, colon));
        directories.remove_prefix(colon == std::string_view::npos ? directories.size() : colon + 1);
        if (directory.empty())
            continue;
        if (directory.back() != '/')
            directory.push_back('/');
        if (file_exists(directory + name))
            return directory + name;
    }
    return std::nullopt;
}

}  // namespace

std::string find_executable(const std::string& AName) {
    if (AName.empty())
        throw EProcess("Cannot execute empty command-line");
    // A name with a '/' is a path: the file itself when it is there, and
    // for a relative one (sub/wm) else the first PATH directory holding
    // it. A bare name is looked up on PATH only: a file that happens to lie
    // in the current directory must not stand in for a program that the
    // session manager means to run, unless PATH itself lists ".".
    bool is_path = AName.find('/') != std::string::npos;
    if (is_path && file_exists(AName))
        return AName;
    if (!is_path || AName.front() != '/')
        if (std::optional<std::string> found = find_on_path(AName))
            return *found;
    throw EProcess("Executable not found: \"" + AName + "\"");
}

pid_t start_program(const std::string& AName, const std::vector<std::string>& AArguments) {
    return spawn(AName, AArguments);
}

int run_program(const std::string& AName, const std::vector<std::string>& AArguments) {
    return wait_for(spawn(AName, AArguments));
}

std::string run_program_capturing(const std::string& AName,
                                  const std::vector<std::string>& AArguments,
                                  std::size_t AKeepBytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw EProcess("Failed to create pipes");
    TDescriptor reader = above_standard_streams(ends[0]);
    TDescriptor writer = above_standard_streams(ends[1]);
    TDescriptor null_device = above_standard_streams(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!reader.IsOpen() || !writer.IsOpen() || !null_device.IsOpen())
        throw EProcess("Failed to create pipes");
    pid_t pid = spawn(AName, AArguments, {null_device.Get(), writer.Get(), null_device.Get()});
    writer.Close();
    std::string kept = read_keeping(reader.Get(), AKeepBytes);
    wait_for(pid);
    return kept;
}

int run_shell_command(const std::string& ACommandLine) {
    TShellWaitSignals signals;
    pid_t pid = ::fork();
    if (pid < 0)
        return kCouldNotStartStatus;
    if (pid == 0) {
        signals.Restore();
        ::execl("/bin/sh", "sh", "-c", ACommandLine.c_str(), static_cast<char*>(nullptr));
        ::_exit(kCannotExecuteStatus);
    }
    return wait_for(pid);
}

void reap_ended_children(const std::function<void(pid_t)>& AEnded) {
    int status = 0;
    for (pid_t ended; (ended = ::waitpid(-1, &status, WNOHANG)) > 0;)
        AEnded(ended);
}

void take_back_child_endings() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, nullptr);
}

void wait_for_child(pid_t APid, const std::function<void(pid_t)>& AOtherEnded) {
    for (;;) {
        // Which child ended is learnt before it is collected, so that the
        // one waited for is collected by its own pid.
        siginfo_t ended {};
        if (::waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        wait_for(ended.si_pid);
        if (ended.si_pid == APid)
            return;
        AOtherEnded(ended.si_pid);
    }
}
