// knobpush: one free button and two sliders whose positions show as
// percentages of the window's size.
#include <xcb/xcb.h>

#include "output.h"
#include "readouts.h"
#include "unhandled.h"
#include "x_display.h"
#include "xcb_sliders.h"

namespace {

using namespace xcb_sliders;

int run() {
    if (!connect_to_display(c, screen))
        return 1;

    create_window();
    write_line("1");
    alloc_button(create_button(DRAGGABLE, "xy", 50, 50, knobpush::x_y));
    write_line("2");
    alloc_button(create_button(DRAGGABLE_X, "x", 200, 50, knobpush::x));
    write_line("3");
    alloc_button(create_button(DRAGGABLE_Y, "y", 50, 100, knobpush::y));
    write_line("4");
    xcb_flush(c);
    write_line("5");

    event_loop();
    write_line("6");
    write_line("bye!");
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
