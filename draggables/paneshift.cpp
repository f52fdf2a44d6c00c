// paneshift: one "Drag me" sub-window moved with the pointer, silently.
#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

#include "output.h"
#include "unhandled.h"
#include "x_display.h"
#include "x_events.h"
#include "x_placement.h"

namespace {

constexpr uint16_t WINDOW_SIZE = 300;
constexpr uint16_t PANE_WIDTH = 50;
constexpr uint16_t PANE_HEIGHT = 15;
constexpr char CAPTION[] = "Drag me";
constexpr uint8_t END_KEY = 9;
constexpr uint32_t MAIN_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                 XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Structure notifications tell where the server has the pane, which is
// what its motion events are measured against.
constexpr uint32_t PANE_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                 XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_BUTTON_MOTION |
                                 XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

struct pair_t {
    int32_t x;
    int32_t y;
};

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
uint32_t win = 0;
uint32_t gc = 0;
uint32_t swin = 0;
pair_t origin = {0, 0};   // outer corner of swin's border in the main window
pair_t offset = {0, 0};   // pointer inside swin at the press
int32_t drag_state = 0;   // 1 while swin is dragged
// Where the server last said swin stood. A motion event is measured
// against swin there, which lags behind `origin` while moves are still
// queued, and which another client may have changed.
pair_t shown_at = {0, 0};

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

void make_button() {
    swin = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, screen->black_pixel, PANE_EVENTS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, swin, win, 0, 0, PANE_WIDTH, PANE_HEIGHT, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);
    origin = {0, 0};
    shown_at = origin;
    xcb_map_window(c, swin);
}

void draw_button(xcb_window_t window) {
    xcb_image_text_8(c, sizeof CAPTION - 1, window, gc, 6, 12, CAPTION);
}

void on_press(const xcb_button_press_event_t& event) {
    if (event.event != swin)
        return;
    drag_state = 1;
    offset = {event.event_x, event.event_y};
}

void on_motion(const xcb_motion_notify_event_t& event) {
    if (event.event == swin && drag_state != 0) {
        // The event is measured against swin where the server had it, not
        // where the program last asked for it.
        origin.x = shown_at.x - offset.x + event.event_x;
        origin.y = shown_at.y - offset.y + event.event_y;
        const uint32_t values[] = {static_cast<uint32_t>(origin.x),
                                   static_cast<uint32_t>(origin.y)};
        xcb_configure_window(c, swin, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }
    xcb_flush(c);
}

// The server tells where it puts swin with a ConfigureNotify, and with
// a GravityNotify when the main window's new size moved it. Either arrives
// in order with the motion events, so the last one before a motion tells
// where swin stood when that motion was made. Another client may send a
// claim of any position: only the server's own word counts.
void note_placement(const xcb_generic_event_t& event) {
    const std::optional<x_placement> placement = placement_from_server(event);
    if (placement && placement->window == swin)
        shown_at = {placement->x, placement->y};
}

// Whatever was exposed, the one caption is drawn again.
void on_expose() {
    draw_button(swin);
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
        drag_state = 0;
        break;
    case XCB_MOTION_NOTIFY:
        on_motion(reinterpret_cast<const xcb_motion_notify_event_t&>(event));
        break;
    case XCB_EXPOSE:
        on_expose();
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
    make_button();
    draw_button(swin);
    xcb_flush(c);

    event_loop();
    write_line("bye!");
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
