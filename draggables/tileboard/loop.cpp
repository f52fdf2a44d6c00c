// The event loop: presses, releases and drag steps are traced; each step
// moves the button and calls its action.
#include <cinttypes>
#include <optional>

#include "board.h"
#include "output.h"
#include "x_events.h"
#include "x_placement.h"

namespace tileboard {

namespace {

constexpr uint8_t END_KEY = 9;

button_t* slot_of(xcb_window_t window) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == window)
            return &button_heap[i];
    return nullptr;
}

int32_t dragged_slot_of(xcb_window_t window) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == window && button_heap[i].drag_state != 0)
            return i;
    return -1;
}

void on_press(const xcb_button_press_event_t& event) {
    button_t* b = slot_of(event.event);
    if (b == nullptr)
        return;
    write_linef("press: %" PRIu32, b->id);
    b->offset = {event.event_x, event.event_y};
    b->drag_state = 1;
}

void on_release(const xcb_button_release_event_t& event) {
    button_t* b = slot_of(event.event);
    if (b == nullptr)
        return;
    write_linef("release: %" PRIu32, b->id);
    b->drag_state = 0;
}

void on_motion(const xcb_motion_notify_event_t& event) {
    const int32_t i = dragged_slot_of(event.event);
    if (i >= 0) {
        button_t& b = button_heap[i];
        write_linef("motion: %" PRIu32 "; x:%d, y:%d", b.id, event.event_x, event.event_y);
        // The event is measured against the button where the server had
        // it, not where the program last asked for it.
        b.origin.x = b.shown_at.x + event.event_x - b.offset.x;
        b.origin.y = b.shown_at.y + event.event_y - b.offset.y;
        const uint32_t values[] = {static_cast<uint32_t>(b.origin.x),
                                   static_cast<uint32_t>(b.origin.y)};
        xcb_configure_window(c, b.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        b.click_callback(i);
    }
    xcb_flush(c);
}

// The server tells where it puts the button with a ConfigureNotify, and with
// a GravityNotify when the main window's new size moved it. Either arrives
// in order with the motion events, so the last one before a motion tells
// where the button stood when that motion was made. Another client may send a
// claim of any position: only the server's own word counts.
void note_placement(const xcb_generic_event_t& event) {
    if (const std::optional<x_placement> placement = placement_from_server(event))
        if (button_t* b = slot_of(placement->window))
            b->shown_at = {placement->x, placement->y};
}

void on_expose(const xcb_expose_event_t& event) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == event.window)
            draw_button(button_heap[i]);
    xcb_flush(c);
}

// Handles one event; false when it ends the loop.
bool dispatch(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
    case XCB_KEY_PRESS:
        return reinterpret_cast<const xcb_key_press_event_t&>(event).detail != END_KEY;
    case XCB_BUTTON_PRESS:
        on_press(reinterpret_cast<const xcb_button_press_event_t&>(event));
        break;
    case XCB_BUTTON_RELEASE:
        on_release(reinterpret_cast<const xcb_button_release_event_t&>(event));
        break;
    case XCB_MOTION_NOTIFY:
        on_motion(reinterpret_cast<const xcb_motion_notify_event_t&>(event));
        break;
    case XCB_EXPOSE:
        on_expose(reinterpret_cast<const xcb_expose_event_t&>(event));
        break;
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
        note_placement(event);
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

void event_loop() {
    for_each_x_event(c, dispatch);
}

}  // namespace tileboard
