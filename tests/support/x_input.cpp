#include <stdexcept>
#include <xcb/xtest.h>

#include "x_client.h"

namespace bench {

namespace {

// Shift_L on the server's default key map: pressing it alone changes
// nothing in any program.
constexpr uint8_t kHarmlessKey = 50;

}  // namespace

void XClient::fake(uint8_t type, uint8_t detail, int root_x, int root_y) {
    xcb_test_fake_input(FConnection, type, detail, XCB_CURRENT_TIME, root(),
                        static_cast<int16_t>(root_x), static_cast<int16_t>(root_y), 0);
    sync();
    if (xcb_connection_has_error(FConnection))
        throw std::runtime_error("the X connection is lost");
}

void XClient::warm_up() {
    key(kHarmlessKey);
}

void XClient::move_pointer(xcb_window_t window, int x, int y) {
    Point origin = absolute_position(window);
    fake(XCB_MOTION_NOTIFY, 0, origin.x + x, origin.y + y);
}

void XClient::press(uint8_t button) {
    fake(XCB_BUTTON_PRESS, button, 0, 0);
}

void XClient::release(uint8_t button) {
    fake(XCB_BUTTON_RELEASE, button, 0, 0);
}

void XClient::click(xcb_window_t window, int x, int y, uint8_t button) {
    move_pointer(window, x, y);
    press(button);
    release(button);
}

void XClient::drag(xcb_window_t window, Point from, Point to, int steps, uint8_t button) {
    if (steps < 1)
        steps = 1;
    // The window may move under the drag: every step is placed from where
    // the drag started on the screen, not from the window.
    Point origin = absolute_position(window);
    fake(XCB_MOTION_NOTIFY, 0, origin.x + from.x, origin.y + from.y);
    press(button);
    for (int step = 1; step <= steps; ++step) {
        int x = from.x + (to.x - from.x) * step / steps;
        int y = from.y + (to.y - from.y) * step / steps;
        fake(XCB_MOTION_NOTIFY, 0, origin.x + x, origin.y + y);
    }
    release(button);
}

void XClient::key(uint8_t keycode) {
    fake(XCB_KEY_PRESS, keycode, 0, 0);
    fake(XCB_KEY_RELEASE, keycode, 0, 0);
}

void XClient::grab_server() {
    xcb_grab_server(FConnection);
    sync();
}

void XClient::ungrab_server() {
    xcb_ungrab_server(FConnection);
    sync();
}

}  // namespace bench
