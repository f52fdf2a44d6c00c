/*
 * Builds the environment a program under test gets and owns the temporary folders tests work in.
 * Environment keeps named variables and turns them into NAME=value entries. minimal starts from
 * PATH plus a fresh TempDir as HOME, and for_display and with_bus add the X display and the bus
 * address on top. TempDir creates a private folder under TMPDIR or /tmp and removes it with its
 * contents when destroyed. program_path and test_program_path join names onto folders fixed at
 * build time.
 */
#include "environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "session_bus.h"
#include "x_server.h"

#ifndef VEXAL_PROGRAM_DIR
#error "VEXAL_PROGRAM_DIR names the folder of the built programs"
#endif
#ifndef VEXAL_TEST_PROGRAM_DIR
#error "VEXAL_TEST_PROGRAM_DIR names the folder of the test helpers"
#endif

namespace bench {

Environment Environment::minimal() {
    Environment environment;
    const char* path = getenv("PATH");
    environment.set("PATH", path ? path : "/usr/local/bin:/usr/bin:/bin");
    // Held by shared_ptr, so copies of the Environment share one home folder, removed when the
    // last copy goes.
    environment.FHome = std::make_shared<TempDir>();
    environment.set("HOME", environment.FHome->path());
    return environment;
}

Environment Environment::for_display(const XServer& server) {
    return minimal().set("DISPLAY", server.display());
}

// Setting a name again replaces its value; returning *this lets calls chain.
Environment& Environment::set(const std::string& name, const std::string& value) {
    FVars[name] = value;
    return *this;
}

Environment& Environment::unset(const std::string& name) {
    FVars.erase(name);
    return *this;
}

Environment& Environment::with_bus(const SessionBus& bus) {
    return set("DBUS_SESSION_BUS_ADDRESS", bus.address());
}

std::optional<std::string> Environment::get(const std::string& name) const {
    auto found = FVars.find(name);
    if (found == FVars.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> Environment::entries() const {
    std::vector<std::string> result;
    for (const auto& [name, value] : FVars)
        result.push_back(name + "=" + value);
    return result;
}

// An Environment not built by minimal has no home folder and gives an empty string.
const std::string& Environment::home_folder() const {
    static const std::string none;
    return FHome ? FHome->path() : none;
}

TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the XXXXXX in place, so the string then
    // holds the folder's path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexal-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder under " + pattern);
    FPath = pattern;
}

TempDir::~TempDir() {
    namespace fs = std::filesystem;
    std::error_code error;
    // Errors go into `error` and are never thrown, as a destructor must not throw.
    fs::remove_all(FPath, error);
    if (!error)
        return;
    // A test that took permissions away from a folder inside gives them
    // back here, so that nothing is left behind.
    for (auto entry = fs::recursive_directory_iterator(
             FPath, fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error))
        if (entry->is_directory(error) && !entry->is_symlink(error))
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, error);
    // A second failure is ignored.
    fs::remove_all(FPath, error);
}

std::string TempDir::write_file(const std::string& relative, const std::string& content) const {
    std::filesystem::path target = std::filesystem::path(FPath) / relative;
    // Subfolders named in `relative` are created; create_directories throws when it cannot.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    // close flushes, so a failed write shows up in the stream state here.
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return target.string();
}

std::string TempDir::read_file(const std::string& relative) const {
    std::ifstream in(std::filesystem::path(FPath) / relative, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + relative + " in " + FPath);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempDir::exists(const std::string& relative) const {
    std::error_code ignored;
    // An error while checking counts as not existing.
    return std::filesystem::exists(std::filesystem::path(FPath) / relative, ignored);
}

std::string program_path(const std::string& name) {
    // The folder is fixed when this file is compiled; building fails without it.
    return std::string(VEXAL_PROGRAM_DIR) + "/" + name;
}

std::string test_program_path(const std::string& name) {
    return std::string(VEXAL_TEST_PROGRAM_DIR) + "/" + name;
}

}  // namespace bench
