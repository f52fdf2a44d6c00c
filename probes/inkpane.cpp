// Shows text in the server font "9x15": three letters A and a black
// square, redrawn on every exposure, with each start-up step announced
// before and after it runs. Any key ends it.
#include <cstdint>
#include <string_view>
#include <xcb/xcb.h>

#include "c_owned.h"
#include "output.h"
#include "unhandled.h"

namespace {

constexpr int16_t kX = 100;
constexpr int16_t kY = 100;
constexpr uint16_t kWidth = 800;
constexpr uint16_t kHeight = 600;
constexpr uint16_t kBorderWidth = 1;
constexpr std::string_view kFontName = "9x15";

struct Baseline {
    int16_t x, y;
};
constexpr Baseline kLetterPlaces[] = {{10, 20}, {50, 50}, {200, 100}};
// One PolyText8 item: length 1, delta 0, the letter.
constexpr uint8_t kLetterItem[] = {1, 0, 'A'};

xcb_connection_t* Connection = nullptr;
xcb_screen_t* Screen = nullptr;
xcb_window_t Win = 0;
xcb_gcontext_t Gc = 0;
xcb_font_t Font = 0;
uint32_t Values[2];
uint32_t Mask = 0;
c_owned<xcb_generic_event_t> Event;
xcb_void_cookie_t Cookie;
xcb_rectangle_t Rect;

// True when the server refused the request of `Cookie`, or when the
// connection broke before its answer: that hands back no error record
// either, and then nothing tells that the request was carried out.
bool failed() {
    c_owned<xcb_generic_error_t> error(xcb_request_check(Connection, Cookie));
    return error != nullptr || xcb_connection_has_error(Connection);
}

bool connect() {
    write_line("Connecting to X server...");
    Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection)) {
        write_line("Error: Unable to connect to X server");
        return false;
    }
    write_line("Connected to X server");
    return true;
}

bool get_screen() {
    write_line("Getting screen...");
    const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    // An empty list of roots still yields a pointer, just past the set-up's
    // other data; only the count tells that there is no screen.
    Screen = roots.rem > 0 ? roots.data : nullptr;
    if (!Screen) {
        write_line("Error: Unable to get screen");
        return false;
    }
    write_line("Screen obtained");
    return true;
}

void create_window() {
    write_line("Creating window...");
    Win = xcb_generate_id(Connection);
    Values[0] = Screen->white_pixel;
    Values[1] = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(Connection, XCB_COPY_FROM_PARENT, Win, Screen->root, kX, kY, kWidth,
                      kHeight, kBorderWidth, XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, Values);
    write_line("Window created");
}

void map_window() {
    write_line("Mapping window...");
    xcb_map_window(Connection, Win);
    xcb_flush(Connection);
    write_line("Window mapped");
}

bool create_graphics_context() {
    write_line("Creating graphics context...");
    Gc = xcb_generate_id(Connection);
    Values[0] = Screen->black_pixel;
    Values[1] = Screen->white_pixel;
    write_linef("Foreground color (black): %u", Values[0]);
    write_linef("Background color (white): %u", Values[1]);
    Mask = XCB_GC_FOREGROUND | XCB_GC_BACKGROUND;
    write_linef("Creating GC with foreground=%u and background=%u", Values[0], Values[1]);
    Cookie = xcb_create_gc_checked(Connection, Gc, Win, Mask, Values);
    if (failed()) {
        write_line("Error: Unable to create graphics context");
        return false;
    }
    write_line("Graphics context created");
    return true;
}

bool load_font() {
    write_line("Loading font...");
    Font = xcb_generate_id(Connection);
    Cookie = xcb_open_font_checked(Connection, Font, kFontName.size(), kFontName.data());
    if (failed()) {
        write_line("Error: Unable to load font \"9x15\"");
        return false;
    }
    write_line("Font \"9x15\" loaded successfully");
    return true;
}

bool set_font() {
    write_line("Setting font in graphics context...");
    Cookie = xcb_change_gc_checked(Connection, Gc, XCB_GC_FONT, &Font);
    if (failed()) {
        write_line("Error: Unable to set font in graphics context");
        return false;
    }
    write_line("Font set in graphics context successfully");
    return true;
}

void draw() {
    write_line("Expose event received, drawing letter \"A\"");
    for (const Baseline& place : kLetterPlaces)
        xcb_poly_text_8(Connection, Win, Gc, place.x, place.y, sizeof kLetterItem, kLetterItem);
    Rect = {350, 250, 100, 100};
    xcb_poly_fill_rectangle(Connection, Win, Gc, 1, &Rect);
    write_line("Rectangle drawn at (350, 250)");
    xcb_flush(Connection);
    write_line("Text and rectangle drawn");
}

// Ends on any key or when the connection is lost.
void event_loop() {
    for (;;) {
        Event.reset(xcb_wait_for_event(Connection));
        if (!Event)
            return;
        // Without the bit that marks an event sent by another client.
        switch (Event->response_type & 0x7F) {
        case XCB_EXPOSE:
            draw();
            break;
        case XCB_KEY_PRESS:
            write_line("Key press detected, exiting");
            Event.reset();
            return;
        default:
            break;
        }
        Event.reset();
    }
}

void clean_up() {
    write_line("Cleaning up...");
    xcb_close_font(Connection, Font);
    xcb_free_gc(Connection, Gc);
    xcb_disconnect(Connection);
    write_line("Cleanup complete");
}

// A failed step ends the program at once; the end of the process closes
// the connection and with it what the server holds for it.
int run() {
    if (!connect() || !get_screen())
        return 1;
    create_window();
    map_window();
    if (!create_graphics_context() || !load_font() || !set_font())
        return 1;
    write_line("Entering event loop...");

    event_loop();
    clean_up();
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
