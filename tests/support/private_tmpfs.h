#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class Program;

// A small tmpfs mounted over a folder in a mount namespace of its own, for
// a program that must meet a full disk: nobody outside the namespace sees
// the mount, and it goes with the object. A process of the bench keeps the
// namespace alive meanwhile; the test reaches the mounted folder through
// that process (path()), and starts programs inside with launcher().
class PrivateTmpfs {
public:
    // Mounts a tmpfs of `bytes` over `folder`, which must exist. Throws
    // where the system allows no such mount: a test skips first when
    // private_tmpfs_refusal() says why.
    PrivateTmpfs(const std::string& folder, std::size_t bytes);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    // The mounted folder as the test reaches it from outside.
    std::string path() const;
    // The command that runs a program inside the namespace, as the test's
    // user: the program's path and its arguments follow it.
    std::vector<std::string> launcher() const;
    // Writes a file below the mounted folder until the disk is full.
    void fill(const std::string& relative) const;

private:
    std::unique_ptr<Program> FHolder;
    std::string FFolder;
};

// Why such a mount cannot be had here, for a test to skip with; nullopt
// when it can.
std::optional<std::string> private_tmpfs_refusal();

}  // namespace bench
