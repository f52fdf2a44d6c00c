#pragma once

#include <chrono>
#include <cstdint>
#include <dbus/dbus.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace bench {

using namespace std::chrono_literals;

class TempDir;

// A private session bus (dbus-daemon with a session configuration of the
// bench's own: it listens in a temporary folder and activates no
// services); stopped by its pid with the object.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& address() const { return FAddress; }
    pid_t pid() const { return FPid; }
    // Waits until `name` has an owner on the bus.
    bool wait_for_name(const std::string& name, std::chrono::milliseconds timeout = 10s) const;

private:
    std::unique_ptr<TempDir> FFolder;
    std::string FAddress;
    pid_t FPid = -1;
};

// The test's own connection to the bus, e.g. to own a name before the
// program under test asks for it.
class BusConnection {
public:
    explicit BusConnection(const SessionBus& bus);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    DBusConnection* get() const { return FConnection; }
    // True when this connection became the name's owner. It never waits
    // in the name's queue: once it is not the owner, it stays without.
    // A `replaceable` name goes to another connection that asks to replace
    // its owner, so that the test sees whether one ever asked.
    bool request_name(const std::string& name, bool replaceable = false);
    bool has_owner(const std::string& name);
    std::string unique_name() const;

private:
    DBusConnection* FConnection = nullptr;
};

enum class CallOutcome { Return, Error, NoReply };

struct CallResult {
    CallOutcome outcome;
    std::string error_name;      // for Error
    std::string error_message;   // for Error
    std::vector<std::string> string_arguments;   // of a Return, if strings
    std::string signature;       // of a Return, e.g. "" or "s"
};

// A method call whose arguments are all strings. NoReply comes after the
// time-out, or when the callee leaves the bus without answering.
CallResult call(const SessionBus& bus, const std::string& destination, const std::string& path,
                const std::string& interface, const std::string& member,
                const std::vector<std::string>& string_arguments = {},
                std::chrono::milliseconds timeout = 5s);

// Arguments of other types, e.g. an int32 where the callee wants a string.
using CallArgument = std::variant<std::string, int32_t, uint32_t, bool, double>;
CallResult call_with_arguments(const SessionBus& bus, const std::string& destination,
                               const std::string& path, const std::string& interface,
                               const std::string& member,
                               const std::vector<CallArgument>& arguments,
                               std::chrono::milliseconds timeout = 5s);

// A message the test built itself (dbus_message_new_method_call and
// friends); the caller keeps its reference.
CallResult call_message(const SessionBus& bus, DBusMessage* message,
                        std::chrono::milliseconds timeout = 5s);

}  // namespace bench
