#include "board.h"

namespace tileboard {

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
uint32_t win = 0;
uint32_t back_pixmap = 0;
uint32_t gc = 0;

namespace {

constexpr uint16_t PIXMAP_SIZE = 800;
constexpr uint16_t WINDOW_SIZE = 300;
constexpr uint32_t MAIN_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                 XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

}  // namespace

// The window's content lives in its background pixmap, so the server
// repaints every exposure itself, dots included.
void create_window() {
    back_pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, back_pixmap, screen->root, PIXMAP_SIZE, PIXMAP_SIZE);

    const uint32_t fill = xcb_generate_id(c);
    const uint32_t fill_values[] = {screen->white_pixel};
    xcb_create_gc(c, fill, back_pixmap, XCB_GC_FOREGROUND, fill_values);

    gc = xcb_generate_id(c);
    const uint32_t gc_values[] = {screen->black_pixel, screen->white_pixel, 0};
    xcb_create_gc(c, gc, screen->root,
                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES, gc_values);

    win = xcb_generate_id(c);
    const uint32_t win_values[] = {back_pixmap, MAIN_EVENTS};
    xcb_create_window(c, screen->root_depth, win, screen->root, 0, 0, WINDOW_SIZE, WINDOW_SIZE, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, win_values);
    // A new pixmap holds whatever the server's memory held: it is made
    // white before the map, or the window would first show that.
    const xcb_rectangle_t whole = {0, 0, PIXMAP_SIZE, PIXMAP_SIZE};
    xcb_poly_fill_rectangle(c, back_pixmap, fill, 1, &whole);
    xcb_map_window(c, win);
}

}  // namespace tileboard
