#pragma once

#include <dbus/dbus.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "object.h"

// Well-known bus name of the session manager, and the interface of its
// methods.
inline constexpr const char* kSessionServiceName = "org.vexal.SessionManager";

// The desktop session: configuration, the programs it starts, the state
// saved between sessions and the session-bus service.
class TSessionManager : public TObject {
public:
    TSessionManager();
    ~TSessionManager() override;
    TSessionManager(const TSessionManager&) = delete;
    TSessionManager& operator=(const TSessionManager&) = delete;

    // Configuration and program runs.
    void LoadConfig();
    void StartWindowManager();
    void StartStartupPrograms();
    // Collects every child that has ended, without waiting.
    void ReapEndedChildren();

    // Session state.
    void SaveSession();
    void RestoreSession();
    void RestoreWindows();
    void EndSession();

    // Session-bus service.
    void InitDBus();
    void HandleDBusMessages();
    void SetConfig(const std::string& AKey, const std::string& AValue);

private:
    // Reads until nothing more is waiting on the bus socket, within a
    // bound, and writes out what is queued.
    void ReadWhatHasArrived();
    // False when the message ended the session.
    bool HandleDBusMessage(DBusMessage* AMessage);
    void HandleSetConfigCall(DBusMessage* AMessage);
    void Reply(DBusMessage* AReply);
    // A startup program that was collected leaves the list of those running.
    void ForgetEndedChild(pid_t AEnded);

    std::string FConfigFile;
    std::string FWindowManager;
    std::vector<std::string> FStartupPrograms;
    std::string FSessionFile;
    DBusConnection* FBusConnection = nullptr;
    std::vector<pid_t> FRunningStartupPrograms;
};

// The one session manager of the process, created by the main program.
extern std::unique_ptr<TSessionManager> SessionManager;
