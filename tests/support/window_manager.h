#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

class XServer;
class TempDir;

// openbox with a minimal configuration of our own: no key or mouse
// bindings, no menu, one desktop. The constructor returns once openbox
// runs its --startup command, i.e. once it manages new windows.
class WindowManager {
public:
    explicit WindowManager(const XServer& server);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    pid_t pid() const { return FPid; }
    // Runs wmctrl with the arguments against this server; returns its
    // standard output. Throws when wmctrl fails. The string form splits at
    // blanks; quotes keep a title with blanks together ("-c 'my title'").
    std::string wmctrl(const std::string& arguments) const;
    std::string wmctrl(const std::vector<std::string>& arguments) const;
    bool running() const;

private:
    std::string FDisplay;
    std::unique_ptr<TempDir> FHome;
    pid_t FPid = -1;
};

}  // namespace bench
