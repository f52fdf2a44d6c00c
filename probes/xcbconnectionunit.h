#pragma once

#include <cstdint>
#include <xcb/xcb.h>

#include "object.h"

// An X connection and the first screen of its set-up, for programs that
// only look at the screen. Each step prints its own progress line.
class TXCBConnection : public TObject {
public:
    // One-byte outcome of Connect and Disconnect: 0, or all bits set.
    static constexpr uint8_t kSuccess = 0;
    static constexpr uint8_t kFailure = 0xFF;

    uint8_t Connect();
    void PrintScreenInfo();
    uint8_t Disconnect();

private:
    xcb_connection_t* FConnection = nullptr;
    xcb_screen_t* FScreen = nullptr;
};
