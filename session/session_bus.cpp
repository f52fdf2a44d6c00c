#include "session_manager.h"

#include <cstdlib>
#include <new>
#include <poll.h>

#include "inifile.h"
#include "output.h"

namespace {

struct TMessageRelease {
    void operator()(DBusMessage* AMessage) const { dbus_message_unref(AMessage); }
};
using TMessage = std::unique_ptr<DBusMessage, TMessageRelease>;

class TBusError {
public:
    TBusError() { dbus_error_init(&FError); }
    ~TBusError() {
        if (IsSet())
            dbus_error_free(&FError);
    }
    TBusError(const TBusError&) = delete;
    TBusError& operator=(const TBusError&) = delete;

    DBusError* Get() { return &FError; }
    bool IsSet() const { return dbus_error_is_set(&FError); }
    const char* Message() const { return FError.message ? FError.message : ""; }

private:
    DBusError FError;
};

[[noreturn]] void exit_on_bus_error(const char* AWhat, TBusError& AError) {
    write_line(std::string(AWhat) + AError.Message());
    dbus_error_free(AError.Get());
    std::exit(1);
}

// libdbus lets a call that names no interface match any interface; the
// service answers only calls of its own.
bool is_call_of(DBusMessage* AMessage, const char* AMember) {
    return dbus_message_get_interface(AMessage) != nullptr &&
           dbus_message_is_method_call(AMessage, kSessionServiceName, AMember);
}

TMessage checked(DBusMessage* AMessage) {
    if (!AMessage)
        throw std::bad_alloc();
    return TMessage(AMessage);
}

TMessage empty_reply_to(DBusMessage* ACall) {
    return checked(dbus_message_new_method_return(ACall));
}

TMessage invalid_arguments_reply_to(DBusMessage* ACall, const char* AWhy) {
    return checked(dbus_message_new_error(ACall, DBUS_ERROR_INVALID_ARGS, AWhy));
}

// Reads the next argument when it is a string; the text belongs to the
// message, so it is copied.
bool take_string(DBusMessageIter& AIterator, std::string& AText) {
    if (dbus_message_iter_get_arg_type(&AIterator) != DBUS_TYPE_STRING)
        return false;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&AIterator, &text);
    AText = text;
    return true;
}

// Exactly two strings: a call with more is as malformed as one with fewer.
bool read_key_and_value(DBusMessage* AMessage, std::string& AKey, std::string& AValue) {
    DBusMessageIter arguments;
    return dbus_message_iter_init(AMessage, &arguments) && take_string(arguments, AKey) &&
           dbus_message_iter_next(&arguments) && take_string(arguments, AValue) &&
           !dbus_message_iter_next(&arguments);
}

// Passes enough for the largest message that libdbus takes in by default
// (32 MiB), yet a bound: a sender that never stops must not keep the loop
// from handling what has come in.
constexpr int kMostReadPassesPerTurn = 16 * 1024;

bool has_input_waiting(int AFd) {
    struct pollfd wait {AFd, POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN) != 0;
}

}  // namespace

void TSessionManager::InitDBus() {
    TBusError error;
    FBusConnection = dbus_bus_get(DBUS_BUS_SESSION, error.Get());
    if (error.IsSet())
        exit_on_bus_error("Error: Failed to connect to D-Bus: ", error);
    // Whether the name is ours now or only queued, the service goes on.
    dbus_bus_request_name(FBusConnection, kSessionServiceName, DBUS_NAME_FLAG_REPLACE_EXISTING,
                          error.Get());
    if (error.IsSet())
        exit_on_bus_error("Error: Failed to register D-Bus name: ", error);
}

void TSessionManager::HandleDBusMessages() {
    ReadWhatHasArrived();
    while (TMessage message {dbus_connection_pop_message(FBusConnection)}) {
        if (!HandleDBusMessage(message.get())) {
            message.reset();
            std::exit(0);
        }
    }
}

void TSessionManager::ReadWhatHasArrived() {
    // One pass of libdbus takes at most 2 KiB from the socket; at one pass
    // a turn, a large call would trickle in over many seconds and hold up
    // every call behind it.
    int socket = -1;
    bool watched = dbus_connection_get_unix_fd(FBusConnection, &socket);
    for (int pass = 0; pass < kMostReadPassesPerTurn; ++pass) {
        if (!dbus_connection_read_write(FBusConnection, 0))
            return;
        if (!watched || !has_input_waiting(socket))
            return;
    }
}

bool TSessionManager::HandleDBusMessage(DBusMessage* AMessage) {
    if (is_call_of(AMessage, "Restart")) {
        EndSession();
        StartWindowManager();
        Reply(empty_reply_to(AMessage).get());
    } else if (is_call_of(AMessage, "Shutdown")) {
        EndSession();
        Reply(empty_reply_to(AMessage).get());
        return false;
    } else if (is_call_of(AMessage, "SetConfig")) {
        HandleSetConfigCall(AMessage);
    }
    return true;
}

void TSessionManager::HandleSetConfigCall(DBusMessage* AMessage) {
    std::string key;
    std::string value;
    if (!read_key_and_value(AMessage, key, value)) {
        Reply(invalid_arguments_reply_to(AMessage, "SetConfig takes a key and a value, both strings").get());
        return;
    }
    // Any client of the bus may call: a setting that would smuggle in
    // lines of its own (a startup program, say) is refused.
    if (const char* refusal = ini_setting_refusal(key, value)) {
        Reply(invalid_arguments_reply_to(AMessage, refusal).get());
        return;
    }
    SetConfig(key, value);
    Reply(empty_reply_to(AMessage).get());
}

void TSessionManager::Reply(DBusMessage* AReply) {
    dbus_connection_send(FBusConnection, AReply, nullptr);
    // Out at once: the caller may be waiting, and after Shutdown there is
    // no later pass to write it.
    dbus_connection_flush(FBusConnection);
}

void TSessionManager::SetConfig(const std::string& AKey, const std::string& AValue) {
    TIniFile config = TIniFile::Load(FConfigFile);
    config.WriteString("Session", AKey, AValue);
    config.SaveTo(FConfigFile);
}
