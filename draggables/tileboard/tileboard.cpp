// tileboard: four coloured buttons that leave a trail of dots where they
// are dragged.
#include <xcb/xcb.h>

#include "board.h"
#include "output.h"
#include "unhandled.h"
#include "x_display.h"

namespace {

using namespace tileboard;

// One row per button: its label, its top-left corner in the main window, and the action called
// after each drag step.
struct ButtonRow {
    const char* label;
    int32_t x;
    int32_t y;
    fptr_t action;
};

constexpr ButtonRow BUTTONS[] = {
    {"red", 50, 50, draw_red},
    {"yellow", 200, 50, draw_yellow},
    {"blue", 50, 100, draw_blue},
    {"violet", 200, 100, draw_violet},
};

// Buttons are made only after create_window, because each is a child of win; the flush sends every
// queued request before the loop waits for events.
int run() {
    if (!connect_to_display(c, screen))
        return 1;

    create_window();
    for (const ButtonRow& row : BUTTONS)
        alloc_button(create_button(row.label, row.x, row.y, row.action));
    xcb_flush(c);

    event_loop();
    write_line("bye!");
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
