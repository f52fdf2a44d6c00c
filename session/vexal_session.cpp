// vexal_session: the session manager of the desktop. Runs in the
// foreground for the whole session and serves the session bus after the
// first window manager has exited, until a Shutdown call ends it.

#include <cerrno>
#include <ctime>

#include "process.h"
#include "session_manager.h"
#include "unhandled.h"

namespace {

void sleep_milliseconds(long milliseconds) {
    struct timespec pause {0, milliseconds * 1'000'000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void run_session(TSessionManager& manager) {
    // The programs it starts are waited for by their pids, whatever the
    // starter left behind.
    take_back_child_endings();
    manager.LoadConfig();
    manager.InitDBus();
    manager.RestoreSession();
    manager.StartStartupPrograms();
    manager.RestoreWindows();
    manager.StartWindowManager();
    for (;;) {
        manager.HandleDBusMessages();
        manager.ReapEndedChildren();
        sleep_milliseconds(100);
    }
}

}  // namespace

int main() {
    return run_main([] {
        SessionManager = std::make_unique<TSessionManager>();
        try {
            run_session(*SessionManager);
        } catch (...) {
            // The bus connection goes before the error is reported.
            SessionManager.reset();
            throw;
        }
    });
}
