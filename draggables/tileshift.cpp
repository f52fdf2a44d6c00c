// tileshift: four "Drag me" windows moved with the pointer; presses,
// releases and drag steps are traced.
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

#include "output.h"
#include "unhandled.h"
#include "x_display.h"
#include "x_events.h"
#include "x_placement.h"

namespace {

struct pair_t {
    int32_t x;
    int32_t y;
};

struct button_t {
    uint32_t id;          // the window dragged
    int32_t drag_state;   // 1 while dragged
    pair_t offset;        // pointer inside the window at the press
    pair_t origin;        // outer corner of the border in the main window
    // Where the server last said the window stood. A motion event is
    // measured against the window there, which lags behind `origin` while
    // moves are still queued, and which another client may have changed.
    pair_t shown_at;
};

constexpr int32_t BUTTON_HEAP_SIZE = 20;
constexpr uint16_t WINDOW_SIZE = 300;
constexpr uint16_t BUTTON_WIDTH = 50;
constexpr uint16_t BUTTON_HEIGHT = 15;
constexpr char CAPTION[] = "Drag me";
constexpr uint8_t END_KEY = 9;
constexpr uint32_t MAIN_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                 XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Structure notifications tell where the server has the button, which is
// what its motion events are measured against.
constexpr uint32_t BUTTON_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                   XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_BUTTON_MOTION |
                                   XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
uint32_t win = 0;
uint32_t gc = 0;
button_t button_heap[BUTTON_HEAP_SIZE];
int32_t button_heap_counter = 0;

void create_window() {
    gc = xcb_generate_id(c);
    const uint32_t gc_values[] = {screen->black_pixel, screen->white_pixel, 0};
    xcb_create_gc(c, gc, screen->root,
                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES, gc_values);

    win = xcb_generate_id(c);
    const uint32_t win_values[] = {screen->white_pixel, MAIN_EVENTS};
    xcb_create_window(c, screen->root_depth, win, screen->root, 0, 0, WINDOW_SIZE, WINDOW_SIZE, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, win_values);
    xcb_map_window(c, win);
}

button_t create_button(int32_t x, int32_t y) {
    const uint32_t id = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, screen->black_pixel, BUTTON_EVENTS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, win, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), BUTTON_WIDTH, BUTTON_HEIGHT, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, id);
    return {id, 0, {0, 0}, {x, y}, {x, y}};
}

button_t* alloc_button(button_t b) {
    if (button_heap_counter >= BUTTON_HEAP_SIZE) {
        write_line("can't allocate button, out of space");
        std::exit(0);
    }
    button_t* slot = &button_heap[button_heap_counter];
    *slot = b;
    write_linef("registered button: %" PRIu32 " to %" PRId32, b.id, button_heap_counter);
    ++button_heap_counter;
    return slot;
}

void draw_button_window(xcb_window_t window) {
    xcb_image_text_8(c, sizeof CAPTION - 1, window, gc, 6, 12, CAPTION);
}

button_t* slot_of(xcb_window_t window) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == window)
            return &button_heap[i];
    return nullptr;
}

button_t* dragged_slot_of(xcb_window_t window) {
    for (int32_t i = 0; i < button_heap_counter; ++i)
        if (button_heap[i].id == window && button_heap[i].drag_state != 0)
            return &button_heap[i];
    return nullptr;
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
    if (button_t* b = dragged_slot_of(event.event)) {
        write_linef("motion: %" PRIu32 "; x:%d, y:%d", b->id, event.event_x, event.event_y);
        // The event is measured against the window where the server had
        // it, not where the program last asked for it.
        b->origin.x = b->shown_at.x + event.event_x - b->offset.x;
        b->origin.y = b->shown_at.y + event.event_y - b->offset.y;
        const uint32_t values[] = {static_cast<uint32_t>(b->origin.x),
                                   static_cast<uint32_t>(b->origin.y)};
        xcb_configure_window(c, b->id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }
    xcb_flush(c);
}

// The server tells where it puts the window with a ConfigureNotify, and with
// a GravityNotify when the main window's new size moved it. Either arrives
// in order with the motion events, so the last one before a motion tells
// where the window stood when that motion was made. Another client may send a
// claim of any position: only the server's own word counts.
void note_placement(const xcb_generic_event_t& event) {
    if (const std::optional<x_placement> placement = placement_from_server(event))
        if (button_t* b = slot_of(placement->window))
            b->shown_at = {placement->x, placement->y};
}

// Any exposed window but the main one is taken for a button.
void on_expose(const xcb_expose_event_t& event) {
    if (event.window != win)
        draw_button_window(event.window);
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

void event_loop() {
    for_each_x_event(c, dispatch);
}

int run() {
    if (!connect_to_display(c, screen))
        return 1;

    create_window();
    for (const pair_t position : {pair_t{50, 50}, {200, 50}, {50, 100}, {200, 100}})
        alloc_button(create_button(position.x, position.y));
    xcb_flush(c);

    event_loop();
    write_line("bye!");
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
