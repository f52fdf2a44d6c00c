#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class XServer;
class SessionBus;
class TempDir;

// The environment a program under test starts with. Starts from nothing:
// only what the test sets is passed on. The temporary HOME of minimal() is
// shared by every copy and removed with the last one; a Program keeps a
// copy, so the folder lives as long as the program that uses it.
class Environment {
public:
    // PATH of this machine, HOME in a fresh temporary folder owned by the
    // Environment object's creator (see TempDir), nothing else.
    static Environment minimal();
    // minimal() plus DISPLAY of the server.
    static Environment for_display(const XServer& server);

    Environment& set(const std::string& name, const std::string& value);
    Environment& unset(const std::string& name);
    Environment& with_bus(const SessionBus& bus);   // DBUS_SESSION_BUS_ADDRESS
    std::optional<std::string> get(const std::string& name) const;

    // "NAME=value" strings for execve.
    std::vector<std::string> entries() const;
    // The temporary HOME made by minimal(); empty for other environments.
    const std::string& home_folder() const;

private:
    std::map<std::string, std::string> FVars;
    std::shared_ptr<TempDir> FHome;
};

// A temporary folder removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return FPath; }
    // Writes a file below the folder, creating the folders on its way.
    std::string write_file(const std::string& relative, const std::string& content) const;
    std::string read_file(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string FPath;
};

// Absolute path of a program built in this tree (e.g. "gizmoshow").
std::string program_path(const std::string& name);
// Absolute path of one of the bench's own helper programs.
std::string test_program_path(const std::string& name);

}  // namespace bench
