// The button table: measured child windows registered in order.
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "board.h"
#include "output.h"

namespace tileboard {

// Buttons are kept in registration order; only the first button_heap_counter slots are in use, and
// every search stops there.
button_t button_heap[BUTTON_HEAP_SIZE];
int32_t button_heap_counter = 0;

namespace {

constexpr char MEASURE_FONT[] = "7x13";
// Structure notifications tell where the server has the button, which is
// what its motion events are measured against.
constexpr uint32_t BUTTON_EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                   XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_BUTTON_MOTION |
                                   XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Each call makes a new id and opens the measuring font under it.
uint32_t open_measure_font() {
    const uint32_t font = xcb_generate_id(c);
    xcb_open_font(c, font, sizeof MEASURE_FONT - 1, MEASURE_FONT);
    return font;
}

}  // namespace

button_t create_button(const char* label, int32_t x, int32_t y, fptr_t action) {
    int32_t width = 0, height = 0, ascent = 0;
    // The label is measured first so that the window fits it exactly; with no extents from the
    // server, "red" gets the nominal 21 x 13.
    measure_string(label, open_measure_font(), width, height, ascent);

    const uint32_t id = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, screen->black_pixel, BUTTON_EVENTS};
    // The border width of 1 puts a black frame outside the label-sized white area.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, win, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 1, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);

    button_t b{};
    b.id = id;
    b.label_orig = static_cast<int8_t>(ascent);
    b.label_w = static_cast<uint8_t>(width);
    b.label_h = static_cast<uint8_t>(height);
    b.drag_state = 0;
    b.offset = {0, 0};
    b.origin = {x, y};
    b.click_callback = action;
    // shown_at starts at the creation position, where the server puts the window until a placement
    // event says otherwise.
    b.shown_at = {x, y};

    // label_ must also hold the closing NUL, so 99 bytes is the longest label; a longer one ends
    // the process with status 0.
    if (std::strlen(label) >= LABEL_SIZE) {
        write_line("error: tried to make button with label > 100 chars");
        std::exit(0);
    }
    std::strcpy(b.label_, label);
    xcb_map_window(c, id);
    return b;
}

// Copies b into the next free slot; the 21st call ends the process instead.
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

// The label is drawn at x 0 on the font's ascent as its baseline, in the button's own window with
// the shared black-on-white gc.
void draw_button(const button_t& slot) {
    xcb_image_text_8(c, static_cast<uint8_t>(std::strlen(slot.label_)), slot.id, gc, 0,
                     slot.label_orig, slot.label_);
}

}  // namespace tileboard
