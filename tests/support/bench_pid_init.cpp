// PID 1 of a test's own PID namespace. The kernel gives PID 1 no default
// signal actions, so the program under test runs as its child instead:
// signals sent here are handed on, orphans are reaped, and the program's
// end is this process's end.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kHandedOn[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

volatile sig_atomic_t program_pid = 0;

void hand_on(int number) {
    if (program_pid > 0)
        kill(program_pid, number);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_pid_init PROGRAM [ARGUMENT...]\n");
        return 127;
    }
    // Signals wait until the program's pid is known.
    sigset_t handed_on, previous;
    sigemptyset(&handed_on);
    for (int number : kHandedOn) {
        sigaddset(&handed_on, number);
        signal(number, hand_on);
    }
    sigprocmask(SIG_BLOCK, &handed_on, &previous);

    pid_t child = fork();
    if (child == 0) {
        for (int number : kHandedOn)
            signal(number, SIG_DFL);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        execvp(argv[1], argv + 1);
        perror(argv[1]);
        _exit(127);
    }
    program_pid = child;
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    for (;;) {
        int status = 0;
        pid_t ended = wait(&status);
        if (ended < 0 && errno == EINTR)
            continue;
        if (ended < 0)
            return 127;
        if (ended != child)
            continue;
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return WEXITSTATUS(status);
    }
}
