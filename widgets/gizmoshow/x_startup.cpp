/*
 * Runs the X start-up steps that the demo calls in order: connect, take the first screen, create
 * the top-level window, intern the close-request atoms, register WM_DELETE_WINDOW, map the window
 * and prompt a first redraw, then create the graphics context. Each step writes progress lines and
 * turns failure into StartupFailure.
 */
#include "x_startup.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "output.h"
#include "startup_failure.h"

namespace {

// Geometry of the top-level window. Its width and height also size the synthetic Expose and match
// the 400 by 300 area that the window widget clears.
constexpr int16_t kWindowX = 100;
constexpr int16_t kWindowY = 100;
constexpr uint16_t kWindowWidth = 400;
constexpr uint16_t kWindowHeight = 300;
constexpr uint16_t kBorderWidth = 1;

void send_whole_window_expose(xcb_connection_t* connection, xcb_window_t window) {
    // A full 32-byte event whose bytes past the Expose fields are zero.
    char event[32];
    std::memset(event, 0, sizeof event);
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = window;
    expose.width = kWindowWidth;
    expose.height = kWindowHeight;
    static_assert(sizeof expose <= sizeof event);
    std::memcpy(event, &expose, sizeof expose);
    // Sent with the exposure mask and without propagation, so it goes to clients that select
    // Expose on this window itself, as create_window does.
    xcb_send_event(connection, /*propagate=*/0, window, XCB_EVENT_MASK_EXPOSURE, event);
}

}  // namespace

XConnection connect_to_x_server() {
    write_line("Connecting to X server...");
    // A null display name takes the server from the DISPLAY environment variable. xcb_connect
    // returns a connection object even on failure, so failure is read through
    // xcb_connection_has_error.
    XConnection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        throw StartupFailure("Error: Unable to connect to X server");
    write_line("Connected to X server");
    return connection;
}

xcb_screen_t* get_screen(xcb_connection_t* connection) {
    write_line("Getting screen...");
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Only the first screen in the setup's list is used.
    if (screens.rem == 0 || screens.data == nullptr)
        throw StartupFailure("Error: Unable to get screen");
    write_line("Screen obtained");
    return screens.data;
}

xcb_window_t create_window(xcb_connection_t* connection, const xcb_screen_t& screen) {
    write_line("Creating window...");
    const xcb_window_t window = xcb_generate_id(connection);
    // The values follow the mask bits in ascending order: background pixel first, then event mask.
    const uint32_t values[] = {screen.white_pixel, XCB_EVENT_MASK_EXPOSURE |
                                                       XCB_EVENT_MASK_BUTTON_PRESS |
                                                       XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, kWindowX, kWindowY,
                      kWindowWidth, kWindowHeight, kBorderWidth, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    write_line("Window created");
    return window;
}

CloseRequestAtoms get_atoms(xcb_connection_t* connection) {
    write_line("Getting atoms...");
    std::string error_line;
    const std::optional<CloseRequestAtoms> atoms =
        intern_close_request_atoms(connection, error_line);
    if (!atoms)
        throw StartupFailure(error_line);
    write_line("Atoms obtained");
    return *atoms;
}

void set_delete_window_protocol(xcb_connection_t* connection, xcb_window_t window,
                                const CloseRequestAtoms& atoms) {
    write_line("Setting WM_DELETE_WINDOW protocol...");
    // Replaces WM_PROTOCOLS with one 32-bit ATOM element, so the window manager may send a
    // WM_DELETE_WINDOW ClientMessage, which the event loop treats as the close request.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.Protocols,
                        XCB_ATOM_ATOM, 32, 1, &atoms.DeleteWindow);
    write_line("Protocol set");
}

void map_window(xcb_connection_t* connection, xcb_window_t window) {
    write_line("Mapping window...");
    xcb_map_window(connection, window);
    send_whole_window_expose(connection, window);
    xcb_flush(connection);
    write_line("Window mapped");
}

GraphicsContext create_graphics_context(xcb_connection_t* connection,
                                        const xcb_screen_t& screen, xcb_window_t window) {
    write_line("Creating graphics context...");
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const uint32_t mask = XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES;
    // The values are in mask-bit order: black foreground, white background, and GraphicsExposures
    // off, so copies with this context raise no GraphicsExpose or NoExpose events.
    const uint32_t values[] = {screen.black_pixel, screen.white_pixel, 0};
    xcb_create_gc(connection, gc, window, mask, values);
    write_line("Graphics context created");
    // Ownership passes to the returned object, whose destructor frees the context.
    return GraphicsContext(connection, gc);
}

void check_connection_before_loop(xcb_connection_t* connection) {
    if (xcb_connection_has_error(connection))
        throw StartupFailure("Error: Connection to X server lost before event loop");
}
