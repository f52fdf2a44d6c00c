// Draws points, a relative poly-line, segments, rectangles and arcs in
// black on every exposure of a small white window, and names every other
// event by its code, until the connection to the server ends.
#include <cstdint>
#include <xcb/xcb.h>

#include "c_owned.h"
#include "output.h"
#include "unhandled.h"

namespace {

constexpr uint16_t kSize = 150;
constexpr uint16_t kBorderWidth = 10;

constexpr xcb_point_t Points[] = {{10, 10}, {10, 20}, {20, 10}, {20, 20}};
// Each point after the first is relative to the one before.
constexpr xcb_point_t Polyline[] = {{50, 10}, {5, 20}, {25, -20}, {10, 10}};
constexpr xcb_segment_t Segments[] = {{100, 10, 140, 30}, {110, 25, 130, 60}};
constexpr xcb_rectangle_t Rectangles[] = {{10, 50, 40, 20}, {80, 50, 10, 40}};
constexpr xcb_arc_t Arcs[] = {{10, 100, 60, 40, 0, 90 * 64}, {90, 100, 55, 40, 0, 270 * 64}};

template <typename T, std::size_t N>
constexpr uint32_t count_of(const T (&)[N]) {
    return N;
}

xcb_connection_t* Connection = nullptr;
xcb_screen_t* Screen = nullptr;
xcb_window_t Win = 0;
xcb_gcontext_t Gc = 0;
c_owned<xcb_generic_event_t> Event;
uint32_t Mask = 0;
uint32_t Values[2];

// Made on the root window: the program's window copies the root's depth,
// so the context serves it as well.
void create_graphics_context() {
    Win = Screen->root;
    Gc = xcb_generate_id(Connection);
    Mask = XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES;
    Values[0] = Screen->black_pixel;
    Values[1] = 0;
    xcb_create_gc(Connection, Gc, Win, Mask, Values);
}

void create_window() {
    Win = xcb_generate_id(Connection);
    Mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    Values[0] = Screen->white_pixel;
    Values[1] = XCB_EVENT_MASK_EXPOSURE;
    xcb_create_window(Connection, XCB_COPY_FROM_PARENT, Win, Screen->root, 0, 0, kSize, kSize,
                      kBorderWidth, XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual, Mask,
                      Values);
    xcb_map_window(Connection, Win);
    xcb_flush(Connection);
}

void draw_shapes() {
    xcb_poly_point(Connection, XCB_COORD_MODE_ORIGIN, Win, Gc, count_of(Points), Points);
    xcb_poly_line(Connection, XCB_COORD_MODE_PREVIOUS, Win, Gc, count_of(Polyline), Polyline);
    xcb_poly_segment(Connection, Win, Gc, count_of(Segments), Segments);
    xcb_poly_rectangle(Connection, Win, Gc, count_of(Rectangles), Rectangles);
    xcb_poly_arc(Connection, Win, Gc, count_of(Arcs), Arcs);
    xcb_flush(Connection);
}

// Only a lost connection ends the loop.
void event_loop() {
    for (;;) {
        Event.reset(xcb_wait_for_event(Connection));
        if (!Event) {
            write_line("Error: Unable to get event");
            return;
        }
        // Without the bit that marks an event sent by another client.
        const unsigned code = Event->response_type & 0x7F;
        if (code == XCB_EXPOSE)
            draw_shapes();
        else
            write_linef("Unknown event type: %u", code);
        Event.reset();
    }
}

int run() {
    Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection)) {
        write_line("Error: Unable to connect to X server");
        return 1;
    }
    const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    // An empty list of roots still yields a pointer, just past the set-up's
    // other data; only the count tells that there is no screen.
    Screen = roots.rem > 0 ? roots.data : nullptr;
    if (!Screen) {
        write_line("Error: Unable to get screen");
        return 1;
    }

    create_graphics_context();
    create_window();
    event_loop();

    xcb_disconnect(Connection);
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
