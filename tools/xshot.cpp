// xshot OUT.png [WINDOW-ID]: saves a window of the X server named by
// DISPLAY, or the whole root window, as a PNG file.
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <xcb/xcb.h>

#include "output.h"
#include "png_writer.h"
#include "unhandled.h"
#include "x_image.h"

namespace {

// Decimal, or hexadecimal after "0x", as xwininfo and xdotool print ids.
bool parse_window_id(const std::string& text, xcb_window_t& window) {
    // strtoul with base 0 reads decimal, hexadecimal after "0x", and a leading 0 as octal.
    if (text.empty())
        return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 0);
    // Rejects trailing characters, a leading minus that strtoul would turn into a large value,
    // zero, and anything above 32 bits.
    if (*end != '\0' || text[0] == '-' || value == 0 || value > 0xFFFFFFFFul)
        return false;
    window = static_cast<xcb_window_t>(value);
    return true;
}

int shoot(const std::string& path, const char* window_text) {
    int screen_number = 0;
    // A null display name makes xcb use DISPLAY, which also sets screen_number.
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        write_line("xshot: cannot connect to the X server");
        return 1;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to that screen's root; rem ends the walk if the setup lists fewer screens.
    for (int i = 0; i < screen_number && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_window_t window = screens.data->root;
    // window starts as the root, so without an id the whole root window is saved.
    if (window_text && !parse_window_id(window_text, window)) {
        xcb_disconnect(connection);
        write_linef("xshot: not a window id: %s", window_text);
        return 1;
    }
    try {
        pixels::RgbImage image = pixels::read_rgb(connection, window);
        pixels::write_png(path, image.width, image.height, image.pixels);
    } catch (const std::runtime_error& error) {
        // Each return path disconnects first, the error paths included.
        xcb_disconnect(connection);
        write_linef("xshot: %s", error.what());
        return 1;
    }
    xcb_disconnect(connection);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run_main([&] {
        // Exits with 2 on wrong usage and 1 on any failure inside shoot.
        if (argc < 2 || argc > 3) {
            write_line("usage: xshot OUT.png [WINDOW-ID]");
            return 2;
        }
        return shoot(argv[1], argc == 3 ? argv[2] : nullptr);
    });
}
