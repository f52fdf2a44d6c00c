/*
 * Starts a private Xvfb as a child process and learns its display number through a pipe handed to
 * it as descriptor 3 (-displayfd). The constructor spawns the server with its messages logged,
 * closes its own write end, then waits up to 30 seconds for a line naming the display. stop
 * terminates the pid once and sets it to -1, so the destructor after an explicit stop does nothing
 * more.
 */
#include "x_server.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "environment.h"
#include "child_process.h"

namespace bench {

namespace {

std::string read_whole(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

XServer::XServer() : XServer(Options{}) {}

XServer::XServer(Options options) {
    // Xvfb's own messages go to a log that a failed start reports.
    TempDir log_folder;
    std::string log = log_folder.path() + "/Xvfb.log";

    Pipe display_number;
    SpawnRequest request;
    request.path = "Xvfb";
    request.arguments = {"-displayfd", "3",
                         "-screen", "0",
                         std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
                             std::to_string(options.depth),
                         "-nolisten", "tcp",
                         "-noreset"};
    if (!options.font_path.empty()) {
        request.arguments.push_back("-fp");
        request.arguments.push_back(options.font_path);
    }
    request.arguments.insert(request.arguments.end(), options.extra_arguments.begin(),
                             options.extra_arguments.end());
    request.environment = {inherited_path_entry()};
    request.extra_fds = {display_number.write_end()};
    FPid = spawn_logging_to(request, log);
    // Only Xvfb now holds the write end, so if it exits without writing, read_line sees end of
    // file instead of waiting out the timeout.
    display_number.close_write();

    // The number arrives once the server accepts connections; end of file
    // means it gave up.
    std::optional<std::string> number = read_line(display_number.read_end(), 30s);
    if (!number || number->empty()) {
        // A constructor that throws runs no destructor, so the child is stopped here by hand.
        stop();
        throw std::runtime_error("Xvfb did not start:\n" + read_whole(log));
    }
    FDisplay = ":" + *number;
}

XServer::~XServer() {
    stop();
}

void XServer::stop() {
    if (FPid > 0)
        terminate(FPid);
    FPid = -1;
}

bool XServer::running() const {
    // A positive pid alone is not enough: the server may have exited by itself without stop.
    return FPid > 0 && still_running(FPid);
}

}  // namespace bench
