#include "background_manager.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "output.h"

std::unique_ptr<TBackgroundManager> BackgroundManager;

namespace {

[[noreturn]] void fail(const char* AMessage) {
    write_line(AMessage);
    std::exit(1);
}

// Opens /dev/null for writing as descriptor `ATarget`.
void open_null_device_as(int ATarget) {
    int fd = ::open("/dev/null", O_WRONLY);
    if (fd >= 0 && fd != ATarget) {
        ::dup2(fd, ATarget);
        ::close(fd);
    }
}

}  // namespace

TBackgroundManager::TBackgroundManager() : FColor("red") {}

void TBackgroundManager::Daemonize() {
    pid_t pid = ::fork();
    if (pid < 0)
        fail("Error: Unable to fork");
    if (pid > 0)
        std::exit(0);
    if (::setsid() < 0)
        fail("Error: Unable to create new session");
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
    // Standard input stays closed: the daemon reads nothing.
    open_null_device_as(STDOUT_FILENO);
    open_null_device_as(STDERR_FILENO);
}

void TBackgroundManager::SetBackground() {
    // The C library's system() is exactly the shell run wanted here: it
    // ignores SIGINT and SIGQUIT and blocks SIGCHLD while it waits, the
    // shell gets them back, and 127 stands for a shell that cannot run.
    // The status tells nothing the daemon could act on.
    std::string command = "xsetroot -solid " + FColor;
    (void)std::system(command.c_str());
}
