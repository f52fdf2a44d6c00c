#include "session_manager.h"

#include <string_view>

#include "output.h"
#include "process.h"
#include "replacement_file.h"
#include "session_stamp.h"
#include "text_file.h"

namespace {

// The part of the window listing that goes into the state file.
constexpr std::size_t kListingBytes = 1024;

// A listed window's line starts with its id in hexadecimal; the id is the
// text before the first blank, empty when the line holds none.
bool is_window_line(std::string_view line) {
    return line.substr(0, 2) == "0x";
}

std::string window_id(std::string_view line) {
    std::size_t blank = line.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(line.substr(0, blank));
}

}  // namespace

void TSessionManager::SaveSession() {
    // The previous state stays in place until the new one is complete.
    TReplacementFile state(FSessionFile);
    state.Write(run_program_capturing("wmctrl", {"-l"}, kListingBytes));
    state.Write("\n");
    state.Write("Session state saved at " + session_stamp_now() + "\n");
    state.Commit();
}

void TSessionManager::RestoreSession() {
    std::optional<std::string> state = read_file_if_exists(FSessionFile);
    if (!state)
        return;
    for (const std::string& line : split_lines(*state))
        write_line("Restoring session state: " + line);
}

void TSessionManager::RestoreWindows() {
    std::optional<std::string> state = read_file_if_exists(FSessionFile);
    if (!state)
        return;
    for (const std::string& line : split_lines(*state))
        if (is_window_line(line))
            run_program("wmctrl", {"-ia", window_id(line)});
}

void TSessionManager::EndSession() {
    write_line("Ending session...");
    SaveSession();
    run_shell_command("pkill vexalbg");
    run_shell_command("pkill vexaltray");
    write_line("Session ended.");
}
