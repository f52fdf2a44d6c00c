/*
 * Redirects descriptor 1 into an unlinked temporary file for the object's life and restores it
 * afterwards; lines reads the file with pread, leaving the shared write position alone.
 */
#include "captured_stdout.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

CapturedStdout::CapturedStdout() {
    // Text buffered before the switch is flushed to the real output, not the file.
    std::fflush(stdout);
    char path[] = "/tmp/widgets-stdout-XXXXXX";
    FFile = mkstemp(path);
    if (FFile < 0)
        throw std::runtime_error("cannot create a file for standard output");
    // Unlinked at once, the file lives only while descriptors hold it.
    unlink(path);
    FSaved = dup(STDOUT_FILENO);
    dup2(FFile, STDOUT_FILENO);
}

CapturedStdout::~CapturedStdout() {
    std::fflush(stdout);
    dup2(FSaved, STDOUT_FILENO);
    close(FSaved);
    close(FFile);
}

std::vector<std::string> CapturedStdout::lines() const {
    std::string text;
    char block[4096];
    off_t offset = 0;
    for (ssize_t got; (got = pread(FFile, block, sizeof block, offset)) > 0; offset += got)
        text.append(block, static_cast<std::size_t>(got));
    std::vector<std::string> result;
    std::size_t start = 0;
    // A trailing piece without a line feed is not returned.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    return result;
}
