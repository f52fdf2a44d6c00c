/*
 * Starts openbox on the server's display with the configuration below. The configuration is
 * written into a temporary home that also holds the log and the XDG directories. The constructor
 * then waits for openbox's start-up command to create a ready file. wmctrl runs against the same
 * display, either from a vector of arguments or from one string cut into words by split_words, and
 * the destructor terminates openbox.
 */
#include "window_manager.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "environment.h"
#include "child_process.h"
#include "program.h"
#include "x_server.h"

namespace bench {

namespace {

// Nothing bound to keys or buttons: input that a test sends reaches the
// program, and back-to-back input keeps its order. No menu, one desktop.
const char* const kConfiguration = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number><firstdesk>1</firstdesk></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
  <menu></menu>
  <applications></applications>
</openbox_config>
)";

// Splits at blanks; single or double quotes keep blanks inside a word.
std::vector<std::string> split_words(const std::string& text) {
    // Example: -c 'my title' gives the two words -c and my title; a'b c' joins into the one word
    // ab c; '' alone gives an empty word, since a quote starts a word.
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // A last word with no blank after it is kept; an unclosed quote keeps the rest of the text in
    // that word.
    if (in_word)
        words.push_back(word);
    return words;
}

}  // namespace

WindowManager::WindowManager(const XServer& server)
    : FDisplay(server.display()), FHome(std::make_unique<TempDir>()) {
    std::string home = FHome->path();
    std::string configuration = FHome->write_file("openbox/rc.xml", kConfiguration);
    std::string ready = home + "/ready";
    std::string log = home + "/openbox.log";

    SpawnRequest request;
    request.path = "openbox";
    request.arguments = {"--sm-disable", "--config-file", configuration, "--startup",
                         "touch " + ready};
    // HOME and the XDG directories point into the temporary home, so openbox's files stay there.
    request.environment = {"DISPLAY=" + FDisplay,
                           "HOME=" + home,
                           "XDG_CONFIG_HOME=" + home + "/config",
                           "XDG_DATA_HOME=" + home + "/data",
                           "XDG_CACHE_HOME=" + home + "/cache",
                           inherited_path_entry()};
    FPid = spawn_logging_to(request, log);

    // openbox runs its start-up command once it manages windows; a name on
    // the root window comes earlier, so it is no sign of readiness.
    bool started = poll_until([&] { return FHome->exists("ready") || !still_running(FPid); }, 30s);
    // started also holds when openbox has exited, so only the ready file tells success; the log is
    // read before the process is ended.
    if (!started || !FHome->exists("ready")) {
        std::string messages = FHome->read_file("openbox.log");
        terminate(FPid);
        FPid = -1;
        throw std::runtime_error("openbox did not start:\n" + messages);
    }
}

WindowManager::~WindowManager() {
    terminate(FPid);
}

std::string WindowManager::wmctrl(const std::string& arguments) const {
    return wmctrl(split_words(arguments));
}

std::string WindowManager::wmctrl(const std::vector<std::string>& arguments) const {
    // DISPLAY is set on top of a minimal environment so that wmctrl talks to this server.
    Environment environment = Environment::minimal();
    environment.set("DISPLAY", FDisplay);
    RunResult result = run("wmctrl", arguments, environment);
    if (result.exit_code != 0)
        throw std::runtime_error("wmctrl failed with exit code " + std::to_string(result.exit_code) +
                                 ": " + result.out + result.err);
    return result.out;
}

bool WindowManager::running() const {
    return FPid > 0 && still_running(FPid);
}

}  // namespace bench
