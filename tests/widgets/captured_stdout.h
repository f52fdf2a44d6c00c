#pragma once

#include <string>
#include <vector>

// Sends this process's standard output (descriptor 1) to a temporary file
// for the object's life, so that a test reads the lines that the widgets
// and the loop write.
class CapturedStdout {
public:
    CapturedStdout();
    ~CapturedStdout();
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Every line written since the capture began, without line feeds.
    std::vector<std::string> lines() const;

private:
    int FSaved = -1;
    int FFile = -1;
};

// The lines that `action` writes. The capture ends before the caller
// checks anything, so that test failures are reported where they belong.
template <typename Action>
std::vector<std::string> lines_written_by(Action&& action) {
    CapturedStdout capture;
    action();
    return capture.lines();
}
