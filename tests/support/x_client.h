#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace bench {

using namespace std::chrono_literals;

class XServer;

// Replies and events from libxcb, released with free.
template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

struct Geometry {
    int x = 0, y = 0;           // relative to the parent
    int width = 0, height = 0;
    int border = 0;
};

struct Point {
    int x = 0, y = 0;
};

// Pixels read back with GetImage (ZPixmap), as 0xRRGGBB values.
class Image {
public:
    Image(int width, int height, std::vector<uint32_t> pixels);
    int width() const { return FWidth; }
    int height() const { return FHeight; }
    uint32_t pixel(int x, int y) const;
    // Number of pixels that differ from `other` in the same-sized region.
    int differences(const Image& other) const;
    int count(uint32_t colour) const;
    bool operator==(const Image& other) const { return differences(other) == 0; }
    void save_png(const std::string& path) const;

private:
    int FWidth, FHeight;
    std::vector<uint32_t> FPixels;
};

// The test's own X connection: finds the program's windows, reads them
// back and sends real input through XTEST. Every input call ends with a
// round trip, so the server has acted before the call returns.
class XClient {
public:
    explicit XClient(const XServer& server);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    xcb_connection_t* connection() const { return FConnection; }
    xcb_screen_t* screen() const { return FScreen; }
    xcb_window_t root() const;
    void sync();   // round trip

    // --- finding windows
    // The first top-level window (a child of the root, or the client inside
    // a window-manager frame) created by the process `pid` (X-Resource
    // client ids); waits until it exists and is mapped (viewable).
    xcb_window_t wait_for_window_of(pid_t pid, std::chrono::milliseconds timeout = 10s);
    // The first viewable top-level window (or client inside a frame) whose
    // WM_NAME is `name`; waits until there is one.
    xcb_window_t wait_for_window_named(const std::string& name,
                                       std::chrono::milliseconds timeout = 10s);
    // Waits until `window`'s mapped state is `viewable`.
    bool wait_viewable(xcb_window_t window, bool viewable = true,
                       std::chrono::milliseconds timeout = 10s);
    std::vector<xcb_window_t> children(xcb_window_t window);   // bottom to top
    xcb_window_t parent(xcb_window_t window);   // XCB_NONE for the root
    Geometry geometry(xcb_window_t window);
    Point absolute_position(xcb_window_t window);   // of its top-left inside corner
    std::string name(xcb_window_t window);           // WM_NAME, empty if none
    bool exists(xcb_window_t window);
    // The window with the input focus (GetInputFocus).
    xcb_window_t focus();
    // A window manager gives the focus to a new window after it maps it;
    // key input sent before then goes elsewhere.
    bool wait_for_focus(xcb_window_t window, std::chrono::milliseconds timeout = 10s);

    // --- pixels
    Image get_image(xcb_drawable_t drawable, int x, int y, int width, int height);
    Image get_image(xcb_drawable_t drawable);   // whole drawable
    // A program's drawing reaches the server with its flush, which may come
    // after the line it printed. Reads the region again, a round trip before
    // each read, until `shows` holds for it or the time-out passes, and
    // returns the region as last read: the test checks that one exactly, so
    // a picture that never came fails on the test's own expectation.
    Image wait_for_image(xcb_drawable_t drawable, int x, int y, int width, int height,
                         const std::function<bool(const Image&)>& shows,
                         std::chrono::milliseconds timeout = 10s);
    // The same until the region at (x, y), of `expected`'s size, equals it.
    Image wait_for_image(xcb_drawable_t drawable, int x, int y, const Image& expected,
                         std::chrono::milliseconds timeout = 10s);
    void screenshot_png(const std::string& path, xcb_window_t window = XCB_NONE);

    // --- input through XTEST
    // Sent once per server before programs under test start; later fake
    // keys then cause no MappingNotify surprise.
    void warm_up();
    void move_pointer(xcb_window_t window, int x, int y);   // relative to window
    void press(uint8_t button);
    void release(uint8_t button);
    void click(xcb_window_t window, int x, int y, uint8_t button = 1);
    // Press at `from`, move in `steps` equal steps to `to`, release. The
    // points are relative to where `window` was when the drag began, so a
    // dragged window may move under the pointer.
    void drag(xcb_window_t window, Point from, Point to, int steps = 4, uint8_t button = 1);
    void key(uint8_t keycode);   // press and release
    // While the server is grabbed it carries out only this connection's
    // requests: input sent meanwhile still reaches the other clients as
    // events, but what they ask for in return waits for the ungrab.
    void grab_server();
    void ungrab_server();

    // --- faults and window-manager requests
    // KillClient on a resource that the client owns: drops its connection.
    void kill_client(xcb_window_t resource);
    // WM_PROTOCOLS ClientMessage carrying WM_DELETE_WINDOW, as a window
    // manager sends it.
    void send_delete_window(xcb_window_t window);
    xcb_atom_t atom(const std::string& name);

    // Waits for a condition polled with round trips between tries.
    template <typename Condition>
    bool wait_until(Condition condition, std::chrono::milliseconds timeout = 10s);

private:
    std::vector<uint32_t> client_bases_of(pid_t pid);
    bool owned_by(xcb_window_t window, const std::vector<uint32_t>& bases) const;
    void collect_owned(xcb_window_t window, const std::vector<uint32_t>& bases, int depth,
                       std::vector<xcb_window_t>& found);
    std::vector<xcb_window_t> top_levels_of(pid_t pid);
    xcb_window_t find_named(xcb_window_t window, const std::string& name, int depth);
    bool is_viewable(xcb_window_t window);
    void fake(uint8_t type, uint8_t detail, int root_x, int root_y);

    xcb_connection_t* FConnection = nullptr;
    xcb_screen_t* FScreen = nullptr;
    bool FResourceVersionAsked = false;
};

template <typename Condition>
bool XClient::wait_until(Condition condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        sync();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A short pause between round trips; the condition, not the pause,
        // decides when the wait ends.
        struct timespec pause { 0, 5'000'000 };
        nanosleep(&pause, nullptr);
    }
}

}  // namespace bench
