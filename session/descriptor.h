/*
 * Owns one file descriptor, where -1 means none. A move hands it over and leaves the source at -1,
 * so only one object closes it, and Close resets it to -1 so that a later Close or the destructor
 * does nothing.
 */
#pragma once

#include <unistd.h>
#include <utility>

// An open file descriptor, closed with the object.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int AFd) : FFd(AFd) {}
    ~TDescriptor() { Close(); }
    TDescriptor(TDescriptor&& AOther) noexcept : FFd(std::exchange(AOther.FFd, -1)) {}
    TDescriptor& operator=(TDescriptor&& AOther) noexcept {
        // Without this check, a self-move would close the descriptor before taking it back.
        if (this != &AOther) {
            Close();
            FFd = std::exchange(AOther.FFd, -1);
        }
        return *this;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }
    void Close() {
        if (FFd >= 0)
            ::close(std::exchange(FFd, -1));
    }

private:
    int FFd = -1;
};
