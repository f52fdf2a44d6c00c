// A small window whose four sub-windows each keep to one corner when the
// window is enlarged, moved by the server through their window gravity.
// Escape (key code 9) ends it.
#include <cstdint>
#include <xcb/xcb.h>

#include "c_owned.h"
#include "output.h"
#include "unhandled.h"

namespace {

constexpr uint16_t kWindowSize = 54;
constexpr uint16_t kPaneSize = 50;
constexpr uint16_t kPaneBorder = 2;
constexpr uint8_t kQuitKeycode = 9;
constexpr uint32_t kEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS;

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
xcb_window_t win = 0;

xcb_window_t create_sub_window(xcb_window_t parent, uint32_t gravity) {
    xcb_window_t id = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, screen->black_pixel, gravity, kEvents};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent, 0, 0, kPaneSize, kPaneSize,
                      kPaneBorder, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_WIN_GRAVITY |
                          XCB_CW_EVENT_MASK,
                      values);
    return id;
}

void create_window() {
    win = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, kEvents};
    xcb_create_window(c, screen->root_depth, win, screen->root, 0, 0, kWindowSize, kWindowSize,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, win);
}

bool is_quit_key(const xcb_generic_event_t& event) {
    return (event.response_type & 0x7F) == XCB_KEY_PRESS &&
           reinterpret_cast<const xcb_key_press_event_t&>(event).detail == kQuitKeycode;
}

// Nothing is drawn: the server paints the backgrounds and borders.
void event_loop() {
    for (;;) {
        c_owned<xcb_generic_event_t> event(xcb_wait_for_event(c));
        if (!event || is_quit_key(*event))
            return;
    }
}

int run() {
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        write_line("Error: Unable to connect to X server");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    create_window();
    // Created in this order, so the south-east pane lies on top.
    for (uint32_t gravity : {XCB_GRAVITY_NORTH_WEST, XCB_GRAVITY_NORTH_EAST,
                             XCB_GRAVITY_SOUTH_WEST, XCB_GRAVITY_SOUTH_EAST})
        create_sub_window(win, gravity);
    xcb_map_subwindows(c, win);
    xcb_flush(c);

    event_loop();

    write_line("bye!");
    return 0;
}

}  // namespace

int main() {
    return run_main(run);
}
