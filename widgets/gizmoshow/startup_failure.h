#pragma once

#include <string>
#include <utility>

// A start-up step that failed, with the line that reports it. Kept apart
// from the kit's Exception family so that nothing catches it on its way
// to main.
class StartupFailure {
public:
    explicit StartupFailure(std::string line) : FLine(std::move(line)) {}
    const std::string& Line() const { return FLine; }

private:
    std::string FLine;
};
