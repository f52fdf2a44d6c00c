#include "replacement_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exceptions.h"
#include "output.h"

namespace {

// A target that is a link to a file (dot files kept in a folder of their
// own are often linked into the home directory) is replaced where it
// lives, so the link stays.
std::string followed_link(const std::string& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    char resolved[PATH_MAX];
    return ::realpath(target.c_str(), resolved) ? std::string(resolved) : target;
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

[[noreturn]] void raise_cannot_write(const std::string& target, int error) {
    throw EInOutError("Cannot write \"" + target + "\": " + std::strerror(error));
}

}  // namespace

TReplacementFile::TReplacementFile(const std::string& ATarget)
    : FTarget(followed_link(ATarget)), FTempPath(FTarget + ".XXXXXX") {
    if (int refusal = write_refusal(FTarget))
        raise_cannot_write(ATarget, refusal);
    FDescriptor = ::mkostemp(FTempPath.data(), O_CLOEXEC);
    if (FDescriptor < 0)
        raise_cannot_write(ATarget, errno);
    ::fchmod(FDescriptor, mode_for(FTarget));
}

TReplacementFile::~TReplacementFile() {
    if (FDescriptor >= 0) {
        ::close(FDescriptor);
        ::unlink(FTempPath.c_str());
    }
}

void TReplacementFile::Write(std::string_view AData) {
    if (!write_all(FDescriptor, AData))
        raise_cannot_write(FTarget, errno);
}

void TReplacementFile::Commit() {
    if (::fsync(FDescriptor) != 0)
        raise_cannot_write(FTarget, errno);
    int fd = FDescriptor;
    FDescriptor = -1;
    if (::close(fd) != 0 || ::rename(FTempPath.c_str(), FTarget.c_str()) != 0) {
        int error = errno;
        ::unlink(FTempPath.c_str());
        throw EInOutError("Cannot replace \"" + FTarget + "\": " + std::strerror(error));
    }
}
