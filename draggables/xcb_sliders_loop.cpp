// The event loop of the button table and the drag rule it applies.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "output.h"
#include "xcb_sliders.h"
#include "x_events.h"
#include "x_placement.h"

namespace xcb_sliders {

namespace {

constexpr uint8_t END_KEY = 9;

// Slot of the first used button whose window is `window`, or -1.
int32_t slot_of(xcb_window_t window) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == window)
            return i;
    return -1;
}

int32_t dragged_slot_of(xcb_window_t window) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == window && button_heap[i].drag_state == 1)
            return i;
    return -1;
}

// A press on a button's top or left border lies left of or above its
// inside and reports a negative position, which the offset cannot hold:
// such a press grabs the button at its top-left inner corner.
uint32_t offset_from(int16_t event_coordinate) {
    return static_cast<uint32_t>(std::max<int16_t>(event_coordinate, 0));
}

void press_step(const xcb_button_press_event_t& event) {
    const int32_t i = slot_of(event.event);
    if (i < 0)
        return;
    button_t& b = button_heap[i];
    b.offset = {offset_from(event.event_x), offset_from(event.event_y)};
    b.drag_state = 1;
}

void release_step(const xcb_button_release_event_t& event) {
    const int32_t i = slot_of(event.event);
    if (i >= 0)
        button_heap[i].drag_state = 0;
}

bool moves_x(enum obj_type kind) { return kind != DRAGGABLE_Y; }
bool moves_y(enum obj_type kind) { return kind != DRAGGABLE_X; }

void trace_step(int32_t i, const button_t& b, const xcb_motion_notify_event_t& event) {
    write_linef("Dragging button %d: origin=(%d, %d), offset=(%d, %d), event_x=%d, event_y=%d", i,
                static_cast<int>(b.origin.x), static_cast<int>(b.origin.y),
                static_cast<int>(b.offset.x), static_cast<int>(b.offset.y), event.event_x,
                event.event_y);
}

struct Target {
    int64_t x;
    int64_t y;
};

// Where the step would put the button: the pressed point under the pointer.
// The event's coordinates are relative to the button where the server had
// it when it made the event, so they are measured from there.
Target target_of(const button_t& b, const xcb_motion_notify_event_t& event) {
    return {int64_t{b.shown_at.x} + event.event_x - b.offset.x,
            int64_t{b.shown_at.y} + event.event_y - b.offset.y};
}

bool refused(const button_t& b, const xcb_motion_notify_event_t& event, Target target) {
    return event.event_x < 0 || event.event_y < 0 || (moves_x(b.obj_type) && target.x < 0) ||
           (moves_y(b.obj_type) && target.y < 0);
}

void trace_kind(enum obj_type kind) {
    write_line("IF");
    switch (kind) {
    case DRAGGABLE_X:
        write_line("DRAGGABLE_X:");
        break;
    case DRAGGABLE_Y:
        write_line("DRAGGABLE_Y:");
        break;
    default:
        write_line("DRAGGABLE:");
        break;
    }
}

// Both coordinates go on the wire, so a slider keeps its other one.
void move_to(button_t& b, Target target) {
    if (moves_x(b.obj_type))
        b.origin.x = static_cast<uint32_t>(target.x);
    if (moves_y(b.obj_type))
        b.origin.y = static_cast<uint32_t>(target.y);
    const uint32_t values[] = {b.origin.x, b.origin.y};
    xcb_configure_window(c, b.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
}

void drag_step(int32_t i, const xcb_motion_notify_event_t& event) {
    button_t& b = button_heap[i];
    trace_step(i, b, event);
    const Target target = target_of(b, event);
    if (refused(b, event, target)) {
        write_line("Error: Invalid origin, offset, or event coordinates");
        return;
    }
    trace_kind(b.obj_type);
    move_to(b, target);
    b.click_callback(i);
}

void motion_step(const xcb_motion_notify_event_t& event) {
    const int32_t i = dragged_slot_of(event.event);
    if (i >= 0)
        drag_step(i, event);
    xcb_flush(c);
}

void handle_expose(const xcb_expose_event_t& event) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == event.window)
            draw_button(&button_heap[i]);
    xcb_flush(c);
}

// The server tells where it puts the button with a ConfigureNotify, and with
// a GravityNotify when the main window's new size moved it. Either arrives
// in order with the motion events, so the last one before a motion tells
// where the button stood when that motion was made. Another client may send a
// claim of any position: only the server's own word counts.
void note_shown_at(const xcb_generic_event_t& event) {
    const std::optional<x_placement> placement = placement_from_server(event);
    if (!placement)
        return;
    if (const int32_t i = slot_of(placement->window); i >= 0)
        button_heap[i].shown_at = {placement->x, placement->y};
}

// The main window's size is taken from any ConfigureNotify, also one a
// window manager sends.
void handle_configure(const xcb_generic_event_t& event) {
    const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    if (notify.window != win) {
        note_shown_at(event);
        return;
    }
    winwidth = notify.width;
    winheight = notify.height;
}

// Handles one event; false when it ends the loop.
bool dispatch(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
    case XCB_KEY_PRESS:
        return reinterpret_cast<const xcb_key_press_event_t&>(event).detail != END_KEY;
    case XCB_BUTTON_PRESS:
        press_step(reinterpret_cast<const xcb_button_press_event_t&>(event));
        break;
    case XCB_BUTTON_RELEASE:
        release_step(reinterpret_cast<const xcb_button_release_event_t&>(event));
        break;
    case XCB_MOTION_NOTIFY:
        motion_step(reinterpret_cast<const xcb_motion_notify_event_t&>(event));
        break;
    case XCB_EXPOSE:
        handle_expose(reinterpret_cast<const xcb_expose_event_t&>(event));
        break;
    case XCB_CONFIGURE_NOTIFY:
        handle_configure(event);
        break;
    case XCB_GRAVITY_NOTIFY:
        note_shown_at(event);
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

}  // namespace xcb_sliders
