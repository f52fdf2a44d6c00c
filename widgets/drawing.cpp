/*
 * Thin wrappers that queue single core drawing requests without flushing, plus the encoding of one
 * PolyText8 item. Callers set the foreground, then fill or draw, and flush on their own.
 */
#include "drawing.h"

#include "exceptions.h"
#include "narrow.h"

const xcb_screen_t& screen_to_draw_on(const xcb_screen_t* screen) {
    if (screen == nullptr)
        throw Exception("Widget has no screen to draw on");
    return *screen;
}

void set_foreground(xcb_connection_t* connection, xcb_gcontext_t gc, uint32_t pixel) {
    const uint32_t values[] = {pixel};
    xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, values);
}

void fill_box(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
              xcb_rectangle_t box) {
    xcb_poly_fill_rectangle(connection, drawable, gc, 1, &box);
}

std::vector<uint8_t> text_item(std::string_view bytes) {
    std::vector<uint8_t> item;
    // Two header bytes come before the text, so reserving the size plus two avoids any
    // reallocation. For example, "Click Me" gives a 10-byte item that starts 8, 0.
    item.reserve(bytes.size() + 2);
    item.push_back(narrow::to_text_length(bytes.size()));
    item.push_back(0);  // delta: the text starts right at the origin
    item.insert(item.end(), bytes.begin(), bytes.end());
    return item;
}

void draw_text_item(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
                    int16_t x, int16_t y, const std::vector<uint8_t>& item) {
    xcb_poly_text_8(connection, drawable, gc, x, y, static_cast<uint32_t>(item.size()),
                    item.data());
}
