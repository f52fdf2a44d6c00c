// Traces the events of a black window: one line per Expose, per key press
// and per anything else, until the connection to the server is lost.
#include <cstdint>
#include <xcb/xcb.h>

#include "c_owned.h"
#include "output.h"
#include "unhandled.h"

namespace {

constexpr uint16_t kWidth = 400;
constexpr uint16_t kHeight = 300;
constexpr uint16_t kBorderWidth = 1;

xcb_connection_t* Connection = nullptr;
// Only the first screen of the list is used.
xcb_screen_iterator_t Iterator;
xcb_screen_t* Screen = nullptr;
xcb_window_t Win = 0;
uint32_t Mask = 0;
uint32_t Values[2];
// Holds one event at a time, from one wait to the next.
c_owned<xcb_generic_event_t> Event;

void create_window() {
    Win = xcb_generate_id(Connection);
    // The bits go in this order so that Values[0] is the background pixel and Values[1] the event
    // mask.
    Mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    Values[0] = Screen->black_pixel;
    Values[1] = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(Connection, XCB_COPY_FROM_PARENT, Win, Screen->root, 0, 0, kWidth,
                      kHeight, kBorderWidth, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      Screen->root_visual, Mask, Values);
    xcb_map_window(Connection, Win);
    xcb_flush(Connection);
}

void report(const xcb_generic_event_t& event) {
    // The mask drops the sent-event bit, so an Expose sent by another client is reported as Expose
    // too.
    switch (event.response_type & 0x7F) {
    case XCB_EXPOSE:
        write_line("Expose event received");
        break;
    case XCB_KEY_PRESS:
        write_line("Key press event received");
        break;
    default:
        // Covers events the server delivers even though they were not selected.
        write_line("Unknown event received");
        break;
    }
}

// Only a lost connection ends the trace.
void event_loop() {
    // A key press is only reported; it does not end the loop.
    for (;;) {
        Event.reset(xcb_wait_for_event(Connection));
        if (!Event) {
            write_line("Error: Unable to get event");
            return;
        }
        report(*Event);
        Event.reset();
    }
}

int run() {
    Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection)) {
        write_line("Error: Unable to connect to X server");
        return 1;
    }
    Iterator = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    Screen = Iterator.data;

    create_window();
    event_loop();

    // Reached only after the connection is gone.
    xcb_disconnect(Connection);
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
