#include "text_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor.h"
#include "exceptions.h"

namespace {

[[noreturn]] void raise_read_error(const std::string& path, int error) {
    throw EInOutError("Cannot read \"" + path + "\": " + std::strerror(error));
}

[[noreturn]] void raise_directory_error(const std::string& directory) {
    throw EInOutError("Could not create directory \"" + directory + "\"");
}

// Only a path that leads nowhere means that there is no file. Any other
// refusal (a chain of links longer than the kernel follows, a folder that
// may not be searched) hides a file that may well be there: read as empty,
// its settings would be lost at start and gone for good at the next rewrite.
bool leads_nowhere(int error) {
    return error == ENOENT || error == ENOTDIR;
}

}  // namespace

bool file_exists(const std::string& APath) {
    struct stat info {};
    return ::stat(APath.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::optional<std::string> read_file_if_exists(const std::string& APath) {
    struct stat info {};
    if (::stat(APath.c_str(), &info) != 0) {
        if (leads_nowhere(errno))
            return std::nullopt;
        raise_read_error(APath, errno);
    }
    if (S_ISDIR(info.st_mode))
        return std::nullopt;
    TDescriptor file(::open(APath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        raise_read_error(APath, errno);
    std::string content;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            raise_read_error(APath, errno);
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

std::vector<std::string> split_lines(std::string_view AText) {
    std::vector<std::string> lines;
    while (!AText.empty()) {
        std::size_t end = AText.find('\n');
        lines.emplace_back(AText.substr(0, end));
        if (end == std::string_view::npos)
            break;
        AText.remove_prefix(end + 1);
    }
    return lines;
}

void create_directories(const std::string& ADirectory) {
    std::string with_slash = ADirectory;
    if (with_slash.empty() || with_slash.back() != '/')
        with_slash.push_back('/');
    // Each prefix ending in '/' is one level; the root always exists.
    for (std::size_t slash = with_slash.find('/', 1); slash != std::string::npos;
         slash = with_slash.find('/', slash + 1)) {
        std::string level = with_slash.substr(0, slash);
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            raise_directory_error(with_slash);
    }
    // A file in the place of a level also reports EEXIST above.
    struct stat info {};
    if (::stat(with_slash.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        raise_directory_error(with_slash);
}
