#include "standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// With every lower descriptor open, the device lands on `fd` itself;
// should one of them have stayed closed, it is moved into place.
void open_null_device_on(int fd, int access) {
    int opened = ::open("/dev/null", access);
    if (opened < 0 || opened == fd)
        return;
    ::dup2(opened, fd);
    ::close(opened);
}

}  // namespace

void fill_closed_standard_descriptors() noexcept {
    struct Standard {
        int fd;
        int access;
    };
    constexpr Standard kStandard[] = {
        {STDIN_FILENO, O_RDONLY}, {STDOUT_FILENO, O_WRONLY}, {STDERR_FILENO, O_WRONLY}};
    for (const Standard& standard : kStandard)
        if (!is_open(standard.fd))
            open_null_device_on(standard.fd, standard.access);
}
