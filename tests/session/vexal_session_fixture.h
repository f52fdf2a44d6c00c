#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench.h"

namespace session_test {

inline constexpr const char* kService = "org.vexal.SessionManager";

// vexal_session with a private bus, a temporary HOME and a PATH that holds
// only fake programs and the few tools they need. The fakes record what
// happened to them in a folder of the test's:
//   a window manager prints "<name>: run <n>" and stays until the test
//   ends that run; wmctrl prints the listing file for "-l" (once the test
//   lets it go, when it holds the listing) and records every other call;
//   a startup program records its pid, and may stay until SIGTERM, which
//   it records too.
class SessionFixture {
public:
    SessionFixture();

    void add_window_manager(const std::string& name);
    void end_window_manager_run(int run, const std::string& name = "vexal");
    void add_startup_program(const std::string& name, bool stays = false);
    void remove_program(const std::string& name);
    void link_tool(const std::string& name, const std::string& path);

    void write_config(const std::string& text) const;
    void write_state(const std::string& text) const;
    // The folder of the state file, which the session manager never makes.
    void make_state_directory() const;
    void set_listing(const std::string& text) const;
    // From now on wmctrl -l waits, once started, until release_listing();
    // listing_held() waits until it has started.
    void hold_listing() const;
    bool listing_held() const;
    void release_listing() const;
    std::string state_file() const;

    bench::Environment environment() const;
    std::unique_ptr<bench::Program> start(bool own_pid_namespace = false) const;
    std::unique_ptr<bench::Program> start(const bench::Environment& environment,
                                          bool own_pid_namespace = false) const;
    // Starts the session manager through a launcher: the launcher's
    // command, the session manager's path as its last argument.
    std::unique_ptr<bench::Program> start_through(const std::vector<std::string>& launcher,
                                                  const bench::Environment& environment) const;
    // Waits until the session manager owns its name.
    bool on_bus() const;
    // Starts with the first window manager run ended at once, and returns
    // once the session manager serves the bus.
    std::unique_ptr<bench::Program> start_serving();
    std::unique_ptr<bench::Program> start_serving(const bench::Environment& environment,
                                                  const std::vector<std::string>& launcher = {});

    bench::CallResult call(const std::string& member, const std::vector<std::string>& arguments = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::future<bench::CallResult> call_later(const std::string& member,
                                              const std::vector<std::string>& arguments = {}) const;

    // Lines that wmctrl recorded, each as its arguments joined by '|'
    // with a trailing '|'.
    std::vector<std::string> wmctrl_calls() const;
    // Pid of a startup program once it has recorded it.
    pid_t started_pid(const std::string& name) const;
    bool was_stopped(const std::string& name) const;

    bench::SessionBus FBus;
    bench::TempDir FHome;
    bench::TempDir FBin;
    bench::TempDir FWork;
};

// Takes a directory's write permission, so that it takes no new files,
// and gives it back when the test ends, so that the temporary folder can
// be removed.
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(std::string path);
    ~ReadOnlyDirectory();
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

private:
    std::string FPath;
};

// How to start a program so that a directory's permissions hold for it:
// directly for a user who is not root; for root, through setpriv without
// the capabilities that pass over permissions (the same user, so the
// private bus still admits it). Nothing when neither is possible here.
std::optional<std::vector<std::string>> launcher_held_by_permissions(const std::string& read_only_directory);
// Why a test that needs such a launcher skips when there is none.
inline constexpr const char* kPermissionsCannotHold =
    "runs as root, and setpriv cannot drop the capabilities that pass over a directory's permissions here";

// Whether the line is a stamp line of the state file.
bool is_stamp_line(const std::string& line);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace session_test
