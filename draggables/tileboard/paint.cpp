// The actions: a 5 x 5 dot touching the dragged button's top-left outer
// corner, painted into the window to show now and into the background
// pixmap to survive every later exposure.
#include "board.h"

namespace tileboard {

namespace {

constexpr int32_t DOT_SIZE = 5;

uint32_t create_graphics_context(uint32_t pixel) {
    const uint32_t context = xcb_generate_id(c);
    const uint32_t values[] = {pixel, 0};
    xcb_create_gc(c, context, win, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    return context;
}

void drop_paint(uint32_t context, const button_t& slot) {
    const xcb_rectangle_t dot = {static_cast<int16_t>(slot.origin.x - DOT_SIZE),
                                 static_cast<int16_t>(slot.origin.y - DOT_SIZE), DOT_SIZE,
                                 DOT_SIZE};
    xcb_poly_fill_rectangle(c, back_pixmap, context, 1, &dot);
    xcb_poly_fill_rectangle(c, win, context, 1, &dot);
}

void paint_dot(uint32_t pixel, int32_t slot) {
    const uint32_t context = create_graphics_context(pixel);
    drop_paint(context, button_heap[slot]);
    xcb_free_gc(c, context);
}

}  // namespace

void draw_red(int32_t slot) { paint_dot(0xED1B24, slot); }
void draw_yellow(int32_t slot) { paint_dot(0xF3EA43, slot); }
void draw_blue(int32_t slot) { paint_dot(0x00A3E8, slot); }
void draw_violet(int32_t slot) { paint_dot(0xA349A3, slot); }

}  // namespace tileboard
