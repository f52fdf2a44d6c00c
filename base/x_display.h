#pragma once

#include <xcb/xcb.h>

#include "output.h"

// Connects to the X server that the environment names and takes the first
// screen of the connection set-up. On failure prints the kit's error line
// and returns false; the caller ends with its start-up failure code.
inline bool connect_to_display(xcb_connection_t*& connection, xcb_screen_t*& screen) {
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        write_line("Error: Unable to connect to X server");
        return false;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return true;
}
