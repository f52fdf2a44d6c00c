#include "readouts.h"

#include <cinttypes>
#include <cstdio>

#include "narrow.h"
#include "xcb_sliders.h"

namespace knobpush {

namespace {

using namespace xcb_sliders;

struct Place {
    int16_t x;   // left edge of the cleared area and of the text
};

constexpr Place XY_PLACE{20};
constexpr Place X_PLACE{100};
constexpr Place Y_PLACE{180};
constexpr uint16_t PLACE_WIDTH = 80;
constexpr uint16_t PLACE_HEIGHT = 40;
constexpr int16_t TEXT_BASELINE = 20;

// The window's size is only known from its first ConfigureNotify; until
// then it is still the size it was created with, so the read-out uses
// that instead of dividing by 0.
int64_t known_size(int32_t reported, int32_t created) {
    return reported > 0 ? reported : created;
}

int64_t percent(uint32_t position, int64_t size) {
    return int64_t{position} * 100 / size;
}

int64_t x_percent(const button_t& b) {
    return percent(b.origin.x, known_size(winwidth, WINDOW_WIDTH));
}

int64_t y_percent(const button_t& b) {
    return percent(b.origin.y, known_size(winheight, WINDOW_HEIGHT));
}

// Room for "xy:" and two 64-bit numbers: a read-out is never cut.
using ReadoutText = char[48];

void show(Place place, const char* text, int length) {
    const xcb_rectangle_t rect = {place.x, 0, PLACE_WIDTH, PLACE_HEIGHT};
    xcb_poly_fill_rectangle(c, win, fill, 1, &rect);
    xcb_image_text_8(c, narrow::to_text_length(static_cast<size_t>(length)), win, gc, place.x,
                     TEXT_BASELINE, text);
}

}  // namespace

void x_y(int32_t b_id) {
    const button_t& b = button_heap[b_id];
    ReadoutText str;
    const int length = std::snprintf(str, sizeof str, "xy:%" PRId64 ",%" PRId64, x_percent(b),
                                     y_percent(b));
    show(XY_PLACE, str, length);
}

void x(int32_t b_id) {
    ReadoutText str;
    const int length = std::snprintf(str, sizeof str, "x:%" PRId64, x_percent(button_heap[b_id]));
    show(X_PLACE, str, length);
}

void y(int32_t b_id) {
    ReadoutText str;
    const int length = std::snprintf(str, sizeof str, "y:%" PRId64, y_percent(button_heap[b_id]));
    show(Y_PLACE, str, length);
}

}  // namespace knobpush
