// Allocates five colours in a colormap of its own, prints the pixels the
// server chose, then prints the code of every event until the connection
// is lost.
#include <cstdint>
#include <xcb/xcb.h>

#include "c_owned.h"
#include "output.h"
#include "unhandled.h"

namespace {

// Channels are 16-bit, so 65535 is full intensity.
struct ColourProbe {
    uint16_t red, green, blue;
    const char* success_format;
    const char* failure_line;
};

// Colours are requested and printed in this order.
constexpr ColourProbe kColours[] = {
    {0, 0, 0, "Black color allocated: Pixel=%u", "Failed to allocate black color"},
    {65535, 65535, 65535, "White color allocated: Pixel=%u", "Failed to allocate white color"},
    {65535, 0, 0, "Red color allocated: Pixel=%u", "Failed to allocate red color"},
    {0, 65535, 0, "Green color allocated: Pixel=%u", "Failed to allocate green color"},
    {0, 0, 65535, "Blue color allocated: Pixel=%u", "Failed to allocate blue color"},
};

xcb_window_t create_window(xcb_connection_t* c, const xcb_screen_t* screen) {
    xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 100, 100, 400, 300, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, win);
    xcb_flush(c);
    return win;
}

xcb_gcontext_t create_gc(xcb_connection_t* c, const xcb_screen_t* screen, xcb_window_t win) {
    xcb_gcontext_t gc = xcb_generate_id(c);
    // Values follow the mask's bit order: foreground, background, then graphics exposures off.
    const uint32_t values[] = {screen->black_pixel, screen->white_pixel, 0};
    xcb_create_gc(c, gc, win,
                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    return gc;
}

xcb_colormap_t create_colormap(xcb_connection_t* c, const xcb_screen_t* screen,
                               xcb_window_t win) {
    xcb_colormap_t colormap = xcb_generate_id(c);
    // With ALLOC_NONE no cells are reserved ahead of time. The map is never attached to the
    // window, so the allocations do not change what the window shows.
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, win, screen->root_visual);
    write_linef("Colormap created: %u", colormap);
    write_linef("Screen root visual: %u", screen->root_visual);
    return colormap;
}

// Asked for no error record, libxcb drops a refused allocation's error
// with the missing reply: it costs that colour's line and never reaches
// the event loop.
void allocate_colours(xcb_connection_t* c, xcb_colormap_t colormap) {
    for (const ColourProbe& colour : kColours) {
        // Each request waits for its reply before the next is sent, which costs one round trip per
        // colour.
        c_owned<xcb_alloc_color_reply_t> reply(xcb_alloc_color_reply(
            c, xcb_alloc_color(c, colormap, colour.red, colour.green, colour.blue), nullptr));
        if (reply)
            write_linef(colour.success_format, reply->pixel);
        else
            write_line(colour.failure_line);
    }
}

void print_events(xcb_connection_t* c) {
    for (;;) {
        c_owned<xcb_generic_event_t> event(xcb_wait_for_event(c));
        if (!event)
            return;
        // Only the event code is printed: an Expose prints 12, a key press 2.
        write_linef("Received event: %u", unsigned{event->response_type & 0x7Fu});
    }
}

int run() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        write_line("Error: Unable to connect to X server");
        return 1;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    // With an empty list of roots, `data` cannot be used, so the count decides whether a screen
    // exists.
    xcb_screen_t* screen = roots.rem > 0 ? roots.data : nullptr;
    if (screen == nullptr) {
        write_line("Error: Unable to get screen");
        xcb_disconnect(c);
        return 1;
    }

    xcb_window_t win = create_window(c, screen);
    xcb_gcontext_t gc = create_gc(c, screen, win);
    xcb_colormap_t colormap = create_colormap(c, screen, win);
    allocate_colours(c, colormap);

    write_line("Waiting for events...");
    print_events(c);

    // Reached only once the connection is lost.
    xcb_free_gc(c, gc);
    xcb_disconnect(c);
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
