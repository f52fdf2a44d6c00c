#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

class TempDir;

// A private Xvfb: 24-bit unless told otherwise, no TCP, no reset when the
// last client leaves. The constructor returns once the server accepts
// connections (-displayfd).
class XServer {
public:
    struct Options {
        int width = 1024;
        int height = 768;
        // Empty: the default font path. Otherwise passed as -fp, e.g. a
        // folder that lacks the "9x15" font for font-error paths.
        std::string font_path;
        int depth = 24;
        // Further Xvfb arguments, e.g. {"-whitepixel", "0"} on an 8-bit
        // screen, whose colormap lets the server place white elsewhere.
        std::vector<std::string> extra_arguments = {};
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

// A font folder holding the misc core fonts of this machine without the
// alias `missing_alias` (e.g. "9x15") and without the files of the face it
// names, so that OpenFont of the alias fails with BadName; the folder is
// removed with the object. (The server may still scale another size of the
// face to the alias's full XLFD.) "fixed", which Xvfb needs to start, is
// also built into the server.
class FontPathWithout {
public:
    explicit FontPathWithout(const std::string& missing_alias);
    ~FontPathWithout();
    FontPathWithout(const FontPathWithout&) = delete;
    FontPathWithout& operator=(const FontPathWithout&) = delete;
    const std::string& path() const { return FPath; }

private:
    std::string FPath;
    std::unique_ptr<TempDir> FFolder;
};

}  // namespace bench
