/*
 * Sends lines to standard output, one write per line: write_line joins the text and its line feed
 * in one buffer, write_linef formats first, and write_all repeats until every byte is taken.
 */
#include "output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unistd.h>

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // After a short write, the next round sends what is left.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void write_line(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    write_all(STDOUT_FILENO, line);
}

void write_linef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // Measuring consumes a va_list, so it runs on a copy and the original is kept for the real
    // formatting.
    int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    write_line(text);
}
