#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

using namespace std::chrono_literals;

// A private dbus-daemon --session; stopped by its pid with the object.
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
    std::string FAddress;
    pid_t FPid = -1;
};

enum class CallOutcome { Return, Error, NoReply };

struct CallResult {
    CallOutcome outcome;
    std::string error_name;      // for Error
    std::string error_message;   // for Error
    std::vector<std::string> string_arguments;   // of a Return, if strings
};

// A method call whose arguments are all strings.
CallResult call(const SessionBus& bus, const std::string& destination, const std::string& path,
                const std::string& interface, const std::string& member,
                const std::vector<std::string>& string_arguments = {},
                std::chrono::milliseconds timeout = 5s);

}  // namespace bench
