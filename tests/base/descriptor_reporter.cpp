// Tells on descriptor 3, from inside run_main, where each of its standard
// descriptors leads and how it is open, one line each:
// "<target> r|w|rw", or "closed".
#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "output.h"
#include "unhandled.h"

namespace {

constexpr int kReportDescriptor = 3;

std::string access_of(int flags) {
    switch (flags & O_ACCMODE) {
    case O_RDONLY:
        return "r";
    case O_WRONLY:
        return "w";
    default:
        return "rw";
    }
}

std::string describe(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1)
        return "closed";
    char target[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0) + " " +
           access_of(flags);
}

}  // namespace

int main() {
    return run_main([] {
        std::string report;
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            report += describe(fd) + "\n";
        write_all(kReportDescriptor, report);
    });
}
