#pragma once

#include <string>
#include <sys/types.h>

namespace bench {

// A private Xvfb: 24-bit, no TCP, no reset when the last client leaves.
// The constructor returns once the server accepts connections (-displayfd).
class XServer {
public:
    struct Options {
        int width = 1024;
        int height = 768;
        // Empty: the default font path. Otherwise passed as -fp, e.g. a
        // folder that lacks the "9x15" font for font-error paths.
        std::string font_path;
    };

    XServer();
    explicit XServer(Options options);
    ~XServer();                       // stops the server by its pid
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return FDisplay; }   // ":N"
    pid_t pid() const { return FPid; }
    // Stops the whole server now (every client loses its connection).
    void stop();
    bool running() const;

private:
    std::string FDisplay;
    pid_t FPid = -1;
};

// A font folder holding the core fonts of this machine except those whose
// XLFD or alias name matches `missing_alias` (e.g. "9x15"); the folder is
// removed with the object.
class FontPathWithout {
public:
    explicit FontPathWithout(const std::string& missing_alias);
    ~FontPathWithout();
    const std::string& path() const { return FPath; }

private:
    std::string FPath;
};

}  // namespace bench
