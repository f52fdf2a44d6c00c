#include "session_manager.h"

#include <algorithm>

#include "home_directory.h"
#include "inifile.h"
#include "process.h"

std::unique_ptr<TSessionManager> SessionManager;

namespace {

constexpr const char* kDefaultWindowManager = "vexal";

// The program of a startup entry: the text after its first '=', or the
// whole entry when it holds none.
std::string startup_program(const std::string& entry) {
    std::size_t equals = entry.find('=');
    return equals == std::string::npos ? entry : entry.substr(equals + 1);
}

}  // namespace

TSessionManager::TSessionManager()
    : FConfigFile(home_directory() + ".config/vexal-session.conf"),
      FWindowManager(kDefaultWindowManager),
      FSessionFile(home_directory() + ".vexal/session.log") {}

TSessionManager::~TSessionManager() {
    if (FBusConnection)
        dbus_connection_unref(FBusConnection);
}

void TSessionManager::LoadConfig() {
    TIniFile config = TIniFile::Load(FConfigFile);
    FWindowManager = config.ReadString("Session", "WindowManager").value_or(kDefaultWindowManager);
    FStartupPrograms = config.ReadSectionEntries("Startup");
}

void TSessionManager::StartWindowManager() {
    pid_t window_manager = start_program(FWindowManager);
    // The window manager usually lasts the whole session: other children
    // that end meanwhile (startup programs, and programs taken over from
    // the starter) are collected as they end, not left as zombies.
    wait_for_child(window_manager, [this](pid_t AEnded) { ForgetEndedChild(AEnded); });
}

void TSessionManager::StartStartupPrograms() {
    std::size_t count = FStartupPrograms.size();
    for (std::size_t i = 0; i < count; ++i)
        FRunningStartupPrograms.push_back(start_program(startup_program(FStartupPrograms[i])));
}

void TSessionManager::ReapEndedChildren() {
    reap_ended_children([this](pid_t AEnded) { ForgetEndedChild(AEnded); });
}

void TSessionManager::ForgetEndedChild(pid_t AEnded) {
    std::erase(FRunningStartupPrograms, AEnded);
}
