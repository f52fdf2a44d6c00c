#pragma once

#include <xcb/xcb.h>

#include "atoms.h"
#include "x_resources.h"

// The X side of the start-up. Each step writes its progress lines and
// raises StartupFailure with the error line when it cannot go on.

XConnection connect_to_x_server();
xcb_screen_t* get_screen(xcb_connection_t* connection);
xcb_window_t create_window(xcb_connection_t* connection, const xcb_screen_t& screen);
CloseRequestAtoms get_atoms(xcb_connection_t* connection);
void set_delete_window_protocol(xcb_connection_t* connection, xcb_window_t window,
                                const CloseRequestAtoms& atoms);
// Maps the window and sends it an Expose of its whole area, so that the
// first drawing does not depend on the server's own exposures.
void map_window(xcb_connection_t* connection, xcb_window_t window);
GraphicsContext create_graphics_context(xcb_connection_t* connection,
                                        const xcb_screen_t& screen, xcb_window_t window);
void check_connection_before_loop(xcb_connection_t* connection);
