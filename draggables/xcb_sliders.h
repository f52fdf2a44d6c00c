#pragma once

// A fixed table of draggable buttons, each a small child window of one
// main window, moved with the pointer on both axes or on one. The program
// sets `c` and `screen`, calls create_window, registers its buttons with
// create_button + alloc_button, flushes and runs event_loop.

#include <cstdint>
#include <xcb/xcb.h>

namespace xcb_sliders {

// How a button follows the pointer.
enum obj_type : int32_t {
    DRAGGABLE = 0,     // both axes
    DRAGGABLE_X = 1,   // horizontal slider
    DRAGGABLE_Y = 2,   // vertical slider
};

// A button's action, called with its slot index after each drag step.
using fptr_t = void (*)(int32_t b_id);

struct position_t {
    uint32_t x;
    uint32_t y;
};

// A window's position as the server reports it; another client may put a
// window where the unsigned origin cannot say.
struct point_t {
    int32_t x;
    int32_t y;
};

constexpr int LABEL_SIZE = 100;   // caption bytes, the last one always NUL

struct button_t {
    uint32_t id;                  // the button's own child window
    enum obj_type obj_type;
    char label_[LABEL_SIZE];
    uint8_t label_orig;           // caption baseline inside the button
    uint8_t label_w;
    uint8_t label_h;
    int32_t drag_state;           // 1 while dragged
    position_t offset;            // pointer inside the button at the press
    position_t origin;            // position in the main window
    fptr_t click_callback;
    // Where the server last said the window stood. A motion event is
    // measured against the window there, which lags behind `origin` while
    // moves are still queued, and which another client may have changed.
    point_t shown_at;
};

using Pbutton_t = button_t*;

constexpr int32_t BUTTON_HEAP_SIZE = 20;

// The main window is created this size; winwidth and winheight only learn
// it from the first ConfigureNotify.
constexpr int32_t WINDOW_WIDTH = 300;
constexpr int32_t WINDOW_HEIGHT = 300;

extern xcb_connection_t* c;
extern xcb_screen_t* screen;
extern uint32_t gc;
extern uint32_t win;
extern uint32_t back_pixmap;
extern int32_t winwidth;
extern int32_t winheight;
extern uint32_t fill;
extern button_t button_heap[BUTTON_HEAP_SIZE];
extern int32_t button_heap_counter;

void create_window();
button_t create_button(enum obj_type otype, const char* label_, int32_t x, int32_t y,
                       fptr_t click_callback);
void alloc_button(button_t b);
void draw_button(Pbutton_t b);
void event_loop();

}  // namespace xcb_sliders
