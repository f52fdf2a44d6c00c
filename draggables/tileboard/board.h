#pragma once

// tileboard's state: one main window with a white background pixmap and a
// table of buttons, each exactly the size of its label in the font "7x13".
// Dragging a button leaves a trail of dots of the button's colour.

#include <cstdint>
#include <xcb/xcb.h>

namespace tileboard {

// A button's action, called with its slot index after each drag step.
using fptr_t = void (*)(int32_t slot);

struct pair_t {
    int32_t x;
    int32_t y;
};

constexpr int LABEL_SIZE = 100;   // label bytes with the closing NUL

struct button_t {
    uint32_t id;             // the button's own child window
    char label_[LABEL_SIZE];
    int8_t label_orig;       // baseline: the font's ascent
    uint8_t label_w;
    uint8_t label_h;
    int32_t drag_state;      // 1 while dragged
    pair_t offset;           // pointer inside the button at the press
    pair_t origin;           // outer corner of the border in the main window
    fptr_t click_callback;
    // Where the server last said the window stood. A motion event is
    // measured against the window there, which lags behind `origin` while
    // moves are still queued, and which another client may have changed.
    pair_t shown_at;
};

constexpr int32_t BUTTON_HEAP_SIZE = 20;

extern xcb_connection_t* c;
extern xcb_screen_t* screen;
extern uint32_t win;
extern uint32_t back_pixmap;
extern uint32_t gc;
extern button_t button_heap[BUTTON_HEAP_SIZE];
extern int32_t button_heap_counter;

void create_window();
button_t create_button(const char* label, int32_t x, int32_t y, fptr_t action);
void measure_string(const char* text, uint32_t font, int32_t& width, int32_t& height,
                    int32_t& ascent);
xcb_char2b_t* build_chars(const char* text, int length);
button_t* alloc_button(button_t b);
void draw_button(const button_t& slot);
void event_loop();

// The actions: each paints a dot of its colour at the dragged button.
void draw_red(int32_t slot);
void draw_yellow(int32_t slot);
void draw_blue(int32_t slot);
void draw_violet(int32_t slot);

}  // namespace tileboard
