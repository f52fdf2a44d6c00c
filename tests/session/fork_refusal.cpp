// Loaded into vexal_session with LD_PRELOAD in place of the C library's
// fork: the first FORK_REFUSAL_ALLOWED forks go through, every later one
// is refused the way a process limit refuses it, so that a test sees what
// the session manager does when a program cannot be started.

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" pid_t fork() {
    static int forks_made = 0;
    const char* allowed = std::getenv("FORK_REFUSAL_ALLOWED");
    if (allowed != nullptr && forks_made >= std::atoi(allowed)) {
        errno = EAGAIN;
        return -1;
    }
    ++forks_made;
    using Fork = pid_t (*)();
    static Fork next_fork = reinterpret_cast<Fork>(::dlsym(RTLD_NEXT, "fork"));
    return next_fork();
}
