/*
 * Starts a private dbus-daemon for one test and opens the test's own connections to it. The
 * constructor writes a configuration into a temporary folder, spawns the daemon with only HOME and
 * PATH, and reads the address the daemon prints into a pipe. BusConnection and wait_for_name
 * connect to that address. The destructor stops the daemon by its pid, and each BusConnection
 * closes its private libdbus connection along with the object.
 */
#include "session_bus.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "environment.h"
#include "child_process.h"

namespace bench {

namespace {

// A session bus of the test's own: it listens in its own folder, lets
// everyone own and call everything, and activates no services.
std::string configuration_for(const std::string& folder) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=)" + folder + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

}  // namespace

SessionBus::SessionBus() : FFolder(std::make_unique<TempDir>()) {
    std::string configuration =
        FFolder->write_file("session.conf", configuration_for(FFolder->path()));
    std::string log = FFolder->path() + "/dbus-daemon.log";

    Pipe address;
    SpawnRequest request;
    request.path = "dbus-daemon";
    request.arguments = {"--config-file=" + configuration, "--nofork", "--nopidfile",
                         "--print-address=3"};
    request.environment = {"HOME=" + FFolder->path(), inherited_path_entry()};
    request.extra_fds = {address.write_end()};
    FPid = spawn_logging_to(request, log);
    // The parent drops its copy of the write end so that read_line sees end of file if the daemon
    // dies without printing, instead of waiting out the 30 seconds.
    address.close_write();

    std::optional<std::string> line = read_line(address.read_end(), 30s);
    if (!line || line->empty()) {
        // The constructor throws, so the destructor will not run; the daemon is stopped here and
        // its log goes into the message.
        terminate(FPid);
        FPid = -1;
        throw std::runtime_error("dbus-daemon did not start:\n" + FFolder->read_file("dbus-daemon.log"));
    }
    FAddress = *line;
}

SessionBus::~SessionBus() {
    terminate(FPid);
}

bool SessionBus::wait_for_name(const std::string& name, std::chrono::milliseconds timeout) const {
    BusConnection connection(*this);
    return poll_until([&] { return connection.has_owner(name); }, timeout);
}

BusConnection::BusConnection(const SessionBus& bus) {
    DBusError error;
    dbus_error_init(&error);
    FConnection = dbus_connection_open_private(bus.address().c_str(), &error);
    // Registering sends Hello and gives the connection its unique name; a private connection must
    // be closed before its last unref, on failure too.
    if (FConnection && !dbus_bus_register(FConnection, &error)) {
        dbus_connection_close(FConnection);
        dbus_connection_unref(FConnection);
        FConnection = nullptr;
    }
    if (!FConnection) {
        std::string message = error.message ? error.message : "unknown error";
        dbus_error_free(&error);
        throw std::runtime_error("cannot connect to the session bus: " + message);
    }
    // Keeps a disconnect of the bus from ending the test process.
    dbus_connection_set_exit_on_disconnect(FConnection, false);
}

BusConnection::~BusConnection() {
    dbus_connection_close(FConnection);
    dbus_connection_unref(FConnection);
}

bool BusConnection::request_name(const std::string& name, bool replaceable) {
    DBusError error;
    dbus_error_init(&error);
    // DO_NOT_QUEUE makes a taken name answer EXISTS rather than IN_QUEUE; an error gives -1 and a
    // repeat request gives ALREADY_OWNER, both false here.
    unsigned int flags = DBUS_NAME_FLAG_DO_NOT_QUEUE | (replaceable ? DBUS_NAME_FLAG_ALLOW_REPLACEMENT : 0);
    int result = dbus_bus_request_name(FConnection, name.c_str(), flags, &error);
    dbus_error_free(&error);
    return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
}

bool BusConnection::has_owner(const std::string& name) {
    DBusError error;
    dbus_error_init(&error);
    bool owned = dbus_bus_name_has_owner(FConnection, name.c_str(), &error);
    dbus_error_free(&error);
    return owned;
}

std::string BusConnection::unique_name() const {
    const char* name = dbus_bus_get_unique_name(FConnection);
    return name ? name : "";
}

}  // namespace bench
