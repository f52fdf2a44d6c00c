#pragma once

#include <cstdint>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

// The few core requests that widgets draw with. Values reach these
// functions already narrowed to their X fields: each widget checks them
// at its own step, so that what was queued before a failing check stays
// queued.

// The screen a widget was built with; raises Exception when there is none.
const xcb_screen_t& screen_to_draw_on(const xcb_screen_t* screen);

// ChangeGC of the foreground alone.
void set_foreground(xcb_connection_t* connection, xcb_gcontext_t gc, uint32_t pixel);

void fill_box(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
              xcb_rectangle_t box);

// One PolyText8 text item: length byte, delta 0, then the bytes, each one
// glyph of the graphics context's font. Raises ERangeError for more than
// 254 bytes.
std::vector<uint8_t> text_item(std::string_view bytes);

// PolyText8 with the item at the baseline origin (x, y).
void draw_text_item(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
                    int16_t x, int16_t y, const std::vector<uint8_t>& item);
