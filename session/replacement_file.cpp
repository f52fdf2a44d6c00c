#include "replacement_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "exceptions.h"
#include "output.h"

namespace {

// As many links in a row as the kernel itself follows.
constexpr int kMostLinksFollowed = 40;

[[noreturn]] void raise_cannot_write(const std::string& target, int error) {
    throw EInOutError("Cannot write \"" + target + "\": " + std::strerror(error));
}

bool is_link(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Where the target's chain of links ends, even when nothing is there yet:
// a dot file kept in a folder of its own is often linked into the home
// directory before it was ever written, and it belongs where the link
// points, the link staying in place. A chain longer than the kernel
// follows is refused as the kernel refuses it; going on from where the
// hops stopped would put the new file in place of a link in mid-chain.
std::string link_destination(const std::string& target) {
    // The kernel counts every link on the way, those that lead to a folder
    // included; the hops below see only the file's own. A path it refuses
    // is refused before anything is made or written.
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 && errno == ELOOP)
        raise_cannot_write(target, ELOOP);
    std::string path = target;
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        if (!is_link(path))
            return path;
        char buffer[PATH_MAX];
        ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
            return path;
        std::string destination(buffer, static_cast<std::size_t>(length));
        // A relative destination is taken against the link's own directory.
        if (destination.front() != '/')
            destination.insert(0, path.substr(0, path.rfind('/') + 1));
        path = destination;
    }
    if (is_link(path))
        raise_cannot_write(target, ELOOP);
    return path;
}

// The mode the target has, or the one a new file would get.
mode_t mode_for(const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Moving a new file into place needs only the directory's permission: a
// file that may not be written would be replaced all the same. The reason
// it may not, or 0 when it may (or does not exist yet).
int write_refusal(const std::string& target) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

// Whether the directory refused a new file for want of permission, which
// leaves writing an existing file in place as the plain way.
bool is_permission_refusal(int error) {
    return error == EACCES || error == EPERM;
}

// Takes room on the disk for `length` bytes of the file before any of its
// old content is overwritten, so that a full disk refuses the save while
// the file is still whole. The size stays as it is: a refusal part-way
// leaves no trace in the content (posix_fallocate could grow the file, or
// write zeros where the file system cannot reserve). The reason it failed,
// or 0 when the room is there or the file system cannot reserve at all.
int reserve_room(int fd, std::size_t length) {
    if (length == 0)
        return 0;
    int result;
    do
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
    while (result != 0 && errno == EINTR);
    if (result == 0 || errno == EOPNOTSUPP || errno == ENOSYS)
        return 0;
    return errno;
}

}  // namespace

TReplacementFile::TReplacementFile(const std::string& ATarget) : FTarget(link_destination(ATarget)) {
    struct stat info {};
    bool exists = ::stat(FTarget.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        raise_cannot_write(ATarget, errno);
    // Refused as a plain open would refuse it, before a file is made
    // beside it.
    if (int refusal = write_refusal(FTarget))
        raise_cannot_write(ATarget, refusal);
    // A device or a FIFO is only ever written into: replacing a null
    // device with a file, for one, would harm every program that uses it.
    if (exists && !S_ISREG(info.st_mode)) {
        HoldTarget();
        return;
    }
    FTempPath = FTarget + ".XXXXXX";
    FDescriptor = ::mkostemp(FTempPath.data(), O_CLOEXEC);
    if (FDescriptor < 0) {
        int error = errno;
        FTempPath.clear();
        if (!exists || !is_permission_refusal(error))
            raise_cannot_write(ATarget, error);
        HoldTarget();
        return;
    }
    ::fchmod(FDescriptor, mode_for(FTarget));
}

void TReplacementFile::HoldTarget() {
    // Held from the start, as it is: the save writes the file it began
    // with, whatever its name is made to stand for meanwhile, and a link
    // put in its place since it was looked at is not followed.
    FDescriptor = ::open(FTarget.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (FDescriptor < 0)
        raise_cannot_write(FTarget, errno);
}

TReplacementFile::~TReplacementFile() {
    if (FDescriptor < 0)
        return;
    ::close(FDescriptor);
    if (!WritesInPlace())
        ::unlink(FTempPath.c_str());
}

void TReplacementFile::Write(std::string_view AData) {
    FContent.append(AData);
}

void TReplacementFile::Commit() {
    if (WritesInPlace()) {
        CommitInPlace();
        return;
    }
    if (!write_all(FDescriptor, FContent))
        raise_cannot_write(FTarget, errno);
    if (::fsync(FDescriptor) != 0)
        raise_cannot_write(FTarget, errno);
    int fd = std::exchange(FDescriptor, -1);
    if (::close(fd) != 0 || ::rename(FTempPath.c_str(), FTarget.c_str()) != 0) {
        int error = errno;
        ::unlink(FTempPath.c_str());
        throw EInOutError("Cannot replace \"" + FTarget + "\": " + std::strerror(error));
    }
}

void TReplacementFile::CommitInPlace() {
    // Only a regular file has room to reserve and a length to cut; the
    // content goes in from the start of the file, where the held
    // descriptor still stands.
    struct stat held {};
    if (::fstat(FDescriptor, &held) != 0)
        raise_cannot_write(FTarget, errno);
    bool regular = S_ISREG(held.st_mode);
    if (int refusal = regular ? reserve_room(FDescriptor, FContent.size()) : 0)
        raise_cannot_write(FTarget, refusal);
    if (!write_all(FDescriptor, FContent))
        raise_cannot_write(FTarget, errno);
    if (regular && ::ftruncate(FDescriptor, static_cast<off_t>(FContent.size())) != 0)
        raise_cannot_write(FTarget, errno);
    if (::close(std::exchange(FDescriptor, -1)) != 0)
        raise_cannot_write(FTarget, errno);
}
