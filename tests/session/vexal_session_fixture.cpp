/*
 * Builds the fake surroundings that vexal_session runs in: scripts in a private bin folder stand
 * in for the window manager, wmctrl, pkill and startup programs, and record what happens to them
 * as files in the work folder, which the tests then poll. environment() points HOME, PATH and the
 * bus at the fixture's own folders. start_serving ends the first window manager run ahead of time,
 * so the session manager goes on to serve bus calls. Helpers hold and release the wmctrl listing
 * through marker files, and look for a setpriv launcher under which directory permissions also
 * bind for root.
 */
#include "vexal_session_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "session_fixture.h"

namespace session_test {

SessionFixture::SessionFixture() {
    // The scripts need these real tools, because PATH holds only FBin.
    for (const char* tool : {"sleep", "cat", "mv"})
        link_tool(tool, std::string("/usr/bin/") + tool);
    // The real pkill would stop every vexalbg on the machine: those of
    // other tests running at the same time, and a developer's own desktop.
    // Only a test in a PID namespace of its own links the real one.
    write_script(FBin, "pkill", "echo \"$@\" >> '" + FWork.path() + "/pkill.log'\n");
    add_window_manager("vexal");
    // For -l the script prints the listing file, or nothing if there is none, and still exits 0;
    // when hold-listing exists, it first creates listing-held and waits for release-listing. Every
    // other call is logged as one line, with each argument followed by '|'.
    write_script(FBin, "wmctrl",
                 "if [ \"$1\" = -l ]; then\n"
                 "  if [ -e '" + FWork.path() + "/hold-listing' ]; then\n"
                 "    : > '" + FWork.path() + "/listing-held'\n"
                 "    while [ ! -e '" + FWork.path() + "/release-listing' ]; do sleep 0.01; done\n"
                 "  fi\n"
                 "  cat '" + FWork.path() + "/listing' 2>/dev/null; exit 0\n"
                 "fi\n"
                 "printf '%s|' \"$@\" >> '" + FWork.path() + "/wmctrl.log'\n"
                 "echo >> '" + FWork.path() + "/wmctrl.log'\n");
}

void SessionFixture::add_window_manager(const std::string& name) {
    std::string runs = FWork.path() + "/" + name;
    write_script(FBin, name,
                 "n=1\n"
                 "while [ -e '" + runs + "-run-'$n ]; do n=$((n + 1)); done\n"
                 ": > '" + runs + "-run-'$n\n"
                 "cat '" + FWork.path() + "/wmctrl.log' > '" + runs + "-saw-wmctrl-'$n 2>/dev/null\n"
                 "echo \"" + name + ": run $n\"\n"
                 "while [ ! -e '" + runs + "-exit-'$n ]; do sleep 0.01; done\n");
}

void SessionFixture::end_window_manager_run(int run, const std::string& name) {
    // The exit marker may be made before the run starts; that run then ends as soon as it begins.
    FWork.write_file(name + "-exit-" + std::to_string(run), "");
}

void SessionFixture::add_startup_program(const std::string& name, bool stays) {
    std::string record = FWork.path() + "/started-" + name;
    std::string body;
    // The trap records the SIGTERM and exits 0, so a test can tell a stop through the signal from
    // a plain end.
    if (stays)
        body += "trap 'echo > \"" + FWork.path() + "/stopped-" + name + "\"; exit 0' TERM\n";
    // The pid is written to a .part file and then renamed, so started_pid never reads a partial
    // number.
    body += "echo $$ > '" + record + ".part'\nmv '" + record + ".part' '" + record + "'\n";
    // pkill matches by name, so it may hit a child the loop has forked but
    // not yet turned into sleep; the shell would then tell of the killed
    // child on the standard error that the session shares with its programs.
    if (stays)
        body += "while :; do sleep 0.02; done 2>/dev/null\n";
    write_script(FBin, name, body);
}

void SessionFixture::remove_program(const std::string& name) {
    ::unlink((FBin.path() + "/" + name).c_str());
}

void SessionFixture::link_tool(const std::string& name, const std::string& path) {
    ::symlink(path.c_str(), (FBin.path() + "/" + name).c_str());
}

void SessionFixture::write_config(const std::string& text) const {
    FHome.write_file(".config/vexal-session.conf", text);
}

void SessionFixture::write_state(const std::string& text) const {
    FHome.write_file(".vexal/session.log", text);
}

void SessionFixture::make_state_directory() const {
    std::filesystem::create_directories(FHome.path() + "/.vexal");
}

void SessionFixture::set_listing(const std::string& text) const {
    FWork.write_file("listing", text);
}

void SessionFixture::hold_listing() const {
    FWork.write_file("hold-listing", "");
}

bool SessionFixture::listing_held() const {
    return wait_until([&] { return FWork.exists("listing-held"); });
}

void SessionFixture::release_listing() const {
    FWork.write_file("release-listing", "");
}

std::string SessionFixture::state_file() const {
    return FHome.read_file(".vexal/session.log");
}

bench::Environment SessionFixture::environment() const {
    bench::Environment environment = bench::Environment::minimal();
    // PATH is FBin alone, so every program the session manager starts is either a fake or a linked
    // tool.
    environment.set("HOME", FHome.path()).set("PATH", FBin.path()).with_bus(FBus);
    return environment;
}

std::unique_ptr<bench::Program> SessionFixture::start(bool own_pid_namespace) const {
    return start(environment(), own_pid_namespace);
}

std::unique_ptr<bench::Program> SessionFixture::start(const bench::Environment& environment,
                                                      bool own_pid_namespace) const {
    bench::Program::Options options;
    options.own_pid_namespace = own_pid_namespace;
    return std::make_unique<bench::Program>(bench::program_path("vexal_session"), environment, options);
}

std::unique_ptr<bench::Program> SessionFixture::start_through(const std::vector<std::string>& launcher,
                                                              const bench::Environment& environment) const {
    bench::Program::Options options;
    // The launcher's first word is the program that runs; the rest become its arguments, followed
    // by the session manager's path.
    options.arguments.assign(launcher.begin() + 1, launcher.end());
    options.arguments.push_back(bench::program_path("vexal_session"));
    return std::make_unique<bench::Program>(launcher.front(), environment, options);
}

std::unique_ptr<bench::Program> SessionFixture::start_serving() {
    return start_serving(environment());
}

std::unique_ptr<bench::Program> SessionFixture::start_serving(const bench::Environment& environment,
                                                              const std::vector<std::string>& launcher) {
    // Made before the start, so the first window manager run ends as soon as it begins.
    end_window_manager_run(1);
    std::unique_ptr<bench::Program> session = launcher.empty() ? start(environment)
                                                               : start_through(launcher, environment);
    // The bus is waited on only once the window manager has run; failures are recorded without
    // ending the test, which still gets the program.
    if (!session->wait_for_line("vexal: run 1"))
        ADD_FAILURE() << "the window manager did not run: " << session->stderr_text();
    else if (!on_bus())
        ADD_FAILURE() << "the session manager is not on the bus";
    return session;
}

bool SessionFixture::on_bus() const {
    return FBus.wait_for_name(kService);
}

bench::CallResult SessionFixture::call(const std::string& member, const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds timeout) const {
    return bench::call(FBus, kService, "/", kService, member, arguments, timeout);
}

std::future<bench::CallResult> SessionFixture::call_later(const std::string& member,
                                                          const std::vector<std::string>& arguments) const {
    // Member and arguments are copied into the thread, while this is captured, so the fixture must
    // outlive the future; the 20 s timeout leaves room for a call that waits on a held listing.
    return std::async(std::launch::async, [this, member, arguments] {
        return call(member, arguments, std::chrono::seconds(20));
    });
}

std::vector<std::string> SessionFixture::wmctrl_calls() const {
    // Before any call there is no log file, and the result is empty instead of a failed read.
    return FWork.exists("wmctrl.log") ? lines_of(FWork.read_file("wmctrl.log")) : std::vector<std::string>{};
}

pid_t SessionFixture::started_pid(const std::string& name) const {
    if (!wait_until([&] { return FWork.exists("started-" + name); }))
        return -1;
    return std::stoi(FWork.read_file("started-" + name));
}

bool SessionFixture::was_stopped(const std::string& name) const {
    return wait_until([&] { return FWork.exists("stopped-" + name); });
}

ReadOnlyDirectory::ReadOnlyDirectory(std::string path) : FPath(std::move(path)) {
    ::chmod(FPath.c_str(), 0555);
}

ReadOnlyDirectory::~ReadOnlyDirectory() {
    ::chmod(FPath.c_str(), 0755);
}

std::optional<std::vector<std::string>> launcher_held_by_permissions(const std::string& read_only_directory) {
    // For a user who is not root, permissions hold as they are, so the launcher is empty and the
    // program starts directly.
    if (::geteuid() != 0)
        return std::vector<std::string>{};
    try {
        // By its whole path, so that it also runs behind another launcher
        // that looks it up on the session manager's PATH.
        std::vector<std::string> launcher = {bench::find_executable("setpriv"), "--inh-caps=-all",
                                             "--bounding-set=-all"};
        // The probe passes the launcher's own options and then a shell command that tries to
        // create a file in the directory.
        std::vector<std::string> probe(launcher.begin() + 1, launcher.end());
        // 3 only from the shell that setpriv started, once the directory refused.
        probe.insert(probe.end(), {"/bin/sh", "-c", "true > '" + read_only_directory + "/probe' || exit 3"});
        bench::RunResult refused = bench::run(launcher.front(), probe, bench::Environment::minimal());
        // Exit 3 comes only from the shell after its write was refused, which shows that setpriv
        // ran and the permissions held. Any other code, or an exception while finding or running
        // setpriv, leads to nullopt.
        if (refused.exit_code == 3)
            return launcher;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

bool is_stamp_line(const std::string& line) {
    // The time part is optional, to match stamps such as "20-10-00" taken at exactly midnight.
    static const std::regex stamp(R"(Session state saved at \d{1,2}-\d{1,2}-\d\d( \d\d:\d\d:\d\d)?)");
    return std::regex_match(line, stamp);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace session_test
