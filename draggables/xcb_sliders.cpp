/*
 * Builds the main window and its draggable buttons and draws a button's caption, for the event
 * loop in xcb_sliders_loop.cpp. All code shares the namespace globals. `c` and `screen` must be
 * set before anything else. create_window must run before create_button, which puts each button
 * inside `win`, and before draw_button, which draws with `gc`. create_button only makes and maps
 * the window and returns its record. alloc_button copies that record into `button_heap`, where the
 * loop finds it by window id.
 */
#include "xcb_sliders.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "narrow.h"
#include "output.h"

namespace xcb_sliders {

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
// Stays 0 until create_window runs, and draw_button refuses to draw while it is 0.
uint32_t gc = 0;
uint32_t win = 0;
uint32_t back_pixmap = 0;
int32_t winwidth = 0;
int32_t winheight = 0;
uint32_t fill = 0;
button_t button_heap[BUTTON_HEAP_SIZE];
// Count of used slots: only slots 0 to counter-1 hold buttons, and alloc_button fills the next
// one.
int32_t button_heap_counter = 0;

namespace {

// Side of the square background pixmap, larger than the window's initial 300×300.
constexpr uint16_t PIXMAP_SIZE = 800;
constexpr uint16_t BUTTON_WIDTH = 50;
constexpr uint16_t BUTTON_HEIGHT = 20;
constexpr uint8_t LABEL_BASELINE = 10;

// Button motion comes only while a mouse button is held, which is the only time a drag can move
// anything.
constexpr uint32_t MAIN_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                 XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Structure notifications tell where the server has the button, which is
// what its motion events are measured against.
constexpr uint32_t BUTTON_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                   XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_BUTTON_MOTION |
                                   XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Zeroes the whole array first, so byte 99 stays NUL: a 150-character caption keeps only its first
// 99. `from` must not be null.
void copy_caption(char (&to)[LABEL_SIZE], const char* from) {
    std::memset(to, 0, sizeof to);
    std::strncpy(to, from, sizeof to - 1);
}

}  // namespace

void create_window() {
    // The pixmap comes first because the fill GC is created on it and the window takes it as
    // background.
    back_pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, back_pixmap, screen->root, PIXMAP_SIZE, PIXMAP_SIZE);

    fill = xcb_generate_id(c);
    const uint32_t fill_values[] = {screen->white_pixel};
    xcb_create_gc(c, fill, back_pixmap, XCB_GC_FOREGROUND, fill_values);

    gc = xcb_generate_id(c);
    // With graphics exposures off, drawing with this GC never queues GraphicsExpose or NoExpose
    // events.
    const uint32_t gc_values[] = {screen->black_pixel, screen->white_pixel, 0};
    xcb_create_gc(c, gc, screen->root,
                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES, gc_values);

    win = xcb_generate_id(c);
    // Values follow the mask's bit order: background pixmap before event mask.
    const uint32_t win_values[] = {back_pixmap, MAIN_EVENTS};
    xcb_create_window(c, screen->root_depth, win, screen->root, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, win_values);
    // A new pixmap holds whatever the server's memory held: it is made
    // white before the map, or the window would first show that.
    const xcb_rectangle_t whole = {0, 0, PIXMAP_SIZE, PIXMAP_SIZE};
    xcb_poly_fill_rectangle(c, back_pixmap, fill, 1, &whole);
    xcb_map_window(c, win);
}

// Makes a 50×20 child with a white background and a 1-pixel black border and maps it, but the
// record reaches the table only through alloc_button.
button_t create_button(enum obj_type otype, const char* label_, int32_t x, int32_t y,
                       fptr_t click_callback) {
    const uint32_t id = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, screen->black_pixel, BUTTON_EVENTS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, win, narrow::to_int16(x), narrow::to_int16(y),
                      BUTTON_WIDTH, BUTTON_HEIGHT, 1, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);

    button_t b{};
    b.id = id;
    b.obj_type = otype;
    copy_caption(b.label_, label_);
    // Baseline 10 in a button 20 high.
    b.label_orig = LABEL_BASELINE;
    b.label_w = BUTTON_WIDTH;
    b.label_h = BUTTON_HEIGHT;
    b.drag_state = 0;
    b.offset = {0, 0};
    b.origin = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    b.click_callback = click_callback;
    // The requested place stands in until the server reports where the window actually is.
    b.shown_at = {x, y};

    xcb_map_window(c, id);
    return b;
}

// The slot index, which is the registration order, is what click callbacks receive. A 21st button
// prints a message and exits with status 0.
void alloc_button(button_t b) {
    if (button_heap_counter >= BUTTON_HEAP_SIZE) {
        write_line("can't allocate button, out of space");
        std::exit(0);
    }
    button_heap[button_heap_counter] = b;
    write_linef("registered button: %" PRIu32 " to %" PRId32, b.id, button_heap_counter);
    ++button_heap_counter;
}

void draw_button(Pbutton_t b) {
    // Capped at 99, so it fits in a byte. An empty caption draws nothing.
    const uint8_t string_len = static_cast<uint8_t>(strnlen(b->label_, LABEL_SIZE - 1));
    if (string_len == 0)
        return;
    if (gc == 0 || b->id == 0) {
        write_line("Error: gc or b^.id is not initialized");
        return;
    }
    if (xcb_connection_has_error(c) != 0) {
        write_line("Error: XCB connection is invalid");
        return;
    }
    write_linef("xcb_poly_text_8: c=%" PRIuPTR ", string_len=%d, b^.id=%" PRIu32
                ", gc=%" PRIu32 ", Byte(b^.label_orig)=%d, b^.label_=%s",
                reinterpret_cast<uintptr_t>(c), string_len, b->id, gc, b->label_orig, b->label_);

    // One text item: length byte, delta 0, then the caption's bytes.
    uint8_t items[2 + LABEL_SIZE];
    items[0] = string_len;
    items[1] = 0;
    std::memcpy(items + 2, b->label_, string_len);
    // The caption "Go" gives items {2, 0, 'G', 'o'} and length 4, drawn from x 0 on the baseline.
    xcb_poly_text_8(c, b->id, gc, 0, b->label_orig, static_cast<uint32_t>(string_len + 2), items);
}

}  // namespace xcb_sliders
