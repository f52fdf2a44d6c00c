#pragma once

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

// Where the X server says a window now stands in its parent. The server
// tells it with a ConfigureNotify when the window is configured, and with
// a GravityNotify when the window's gravity moves it because its parent
// changed size. Any client may send a window either event with whatever
// position it likes; the server marks such an event with the sent-event
// bit, and it says nothing about where the window is.
struct x_placement {
    xcb_window_t window;
    int16_t x;
    int16_t y;
};

constexpr uint8_t X_SENT_EVENT_BIT = 0x80;

// The placement an event reports, when the server itself made the event
// and it is one of the two that report a placement.
inline std::optional<x_placement> placement_from_server(const xcb_generic_event_t& event) {
    if ((event.response_type & X_SENT_EVENT_BIT) != 0)
        return std::nullopt;
    switch (event.response_type) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        return x_placement{notify.window, notify.x, notify.y};
    }
    case XCB_GRAVITY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_gravity_notify_event_t&>(event);
        return x_placement{notify.window, notify.x, notify.y};
    }
    default:
        return std::nullopt;
    }
}
