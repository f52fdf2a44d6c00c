// knobpush: one free button and two sliders whose positions show as
// percentages of the window's size.
#include <xcb/xcb.h>

#include "output.h"
#include "readouts.h"
#include "unhandled.h"
#include "xcb_sliders.h"

namespace {

using namespace xcb_sliders;

int run() {
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        write_line("Error: Unable to connect to X server");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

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
