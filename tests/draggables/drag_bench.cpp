/*
 * Drives a program with draggable child windows on a private X server: the constructor starts the
 * server, a client connection and the program, then waits until the program's main window has
 * exactly the expected number of viewable children, kept in FButtons. The other methods act
 * through that client connection, moving the pointer in main-window coordinates, moving, shrinking
 * or covering windows, sending forged ConfigureNotify events and ending the program, and most of
 * them wait until the server shows the result. Output checks read the program's standard output
 * lines by prefix.
 */
#include "drag_bench.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace dragtest {

namespace {

// A spot of the 300 x 300 main window that no program places a button on.
constexpr At EMPTY_SPOT{290, 290};
// Key code that end() sends for both key endings.
constexpr uint8_t END_KEY = 9;

}  // namespace

const char* ending_name(Ending ending) {
    switch (ending) {
    case Ending::KeyOnMainWindow:
        return "KeyOnMainWindow";
    case Ending::KeyOnButton:
        return "KeyOnButton";
    case Ending::LostConnection:
        return "LostConnection";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

void PrintTo(Ending ending, std::ostream* out) {
    *out << ending_name(ending);
}

void PrintTo(const At& at, std::ostream* out) {
    *out << "(" << at.x << ", " << at.y << ")";
}

// The exact output line the program must print for each registered button.
std::string registration_line(xcb_window_t button, int slot) {
    return "registered button: " + std::to_string(button) + " to " + std::to_string(slot);
}

DragBench::DragBench(const std::string& path, std::size_t buttons,
                     std::vector<std::string> arguments, bench::XServer::Options server)
    : FServer(std::make_unique<bench::XServer>(server)),
      FClient(std::make_unique<bench::XClient>(*FServer)) {
    FClient->warm_up();
    bench::Program::Options options;
    options.arguments = std::move(arguments);
    FProgram = std::make_unique<bench::Program>(
        path, bench::Environment::for_display(*FServer), options);
    FWindow = FClient->wait_for_window_of(FProgram->pid());
    // The children are re-read on every try, since the program may create and map them one by one;
    // the 0ms timeout makes each viewable check a single look rather than a wait of its own.
    const bool shown = FClient->wait_until([&] {
        FButtons = FClient->children(FWindow);
        return FButtons.size() == buttons &&
               std::all_of(FButtons.begin(), FButtons.end(),
                           [&](xcb_window_t b) { return FClient->wait_viewable(b, true, 0ms); });
    });
    if (!shown)
        throw std::runtime_error("the program's buttons were not shown");
}

At DragBench::position(xcb_window_t child) {
    const bench::Geometry g = FClient->geometry(child);
    return {g.x, g.y};
}

// The border is added because a child's position is its outer corner: a grip of (10, 5) on a child
// at (40, 50) with a border of 1 gives (51, 56).
At DragBench::inside(xcb_window_t child, int x, int y) {
    const bench::Geometry g = FClient->geometry(child);
    return {g.x + g.border + x, g.y + g.border + y};
}

void DragBench::pointer_to(At point) {
    FClient->move_pointer(FWindow, point.x, point.y);
}

void DragBench::move_window(At to) {
    const uint32_t values[] = {static_cast<uint32_t>(to.x), static_cast<uint32_t>(to.y)};
    xcb_configure_window(FClient->connection(), FWindow, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         values);
    // Waits until the server reports the main window at `to`, and throws if it never does.
    const bool moved = FClient->wait_until([&] {
        const bench::Point at = FClient->absolute_position(FWindow);
        return at.x == to.x && at.y == to.y;
    });
    if (!moved)
        throw std::runtime_error("the main window did not move");
}

// A sent event reaches the clients that select structure notification on the window, but the
// server does not move the window; the claimed geometry is narrowed to the event's field types.
void DragBench::report_configure(xcb_window_t window, const bench::Geometry& claimed) {
    xcb_configure_notify_event_t notify{};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = window;
    notify.window = window;
    notify.x = static_cast<int16_t>(claimed.x);
    notify.y = static_cast<int16_t>(claimed.y);
    notify.width = static_cast<uint16_t>(claimed.width);
    notify.height = static_cast<uint16_t>(claimed.height);
    notify.border_width = static_cast<uint16_t>(claimed.border);
    // xcb_send_event takes exactly 32 bytes, so the event is copied into a zeroed buffer of that
    // size.
    char event[32] = {};
    std::memcpy(event, &notify, sizeof notify);
    xcb_send_event(FClient->connection(), 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, event);
    // The event must have reached the server before the test moves the pointer on.
    FClient->sync();
}

void DragBench::shrink_window(xcb_window_t child, uint32_t gravity, At by) {
    xcb_connection_t* x = FClient->connection();
    // The gravity is set before the resize, since the server moves the child by its gravity only
    // when the parent's size changes; SouthEast gravity with by = (40, 30) moves it by (-40, -30).
    xcb_change_window_attributes(x, child, XCB_CW_WIN_GRAVITY, &gravity);
    const bench::Geometry before = FClient->geometry(FWindow);
    const int width = before.width - by.x;
    const int height = before.height - by.y;
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(x, FWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    const bool shrunk = FClient->wait_until([&] {
        const bench::Geometry now = FClient->geometry(FWindow);
        return now.width == width && now.height == height;
    });
    if (!shrunk)
        throw std::runtime_error("the main window did not shrink");
}

void DragBench::press_on(xcb_window_t child, int x, int y, uint8_t button) {
    pointer_to(inside(child, x, y));
    FClient->press(button);
}

bool DragBench::wait_position(xcb_window_t child, At expected) {
    // Polls for up to 5 s and returns false instead of throwing, so callers decide how to fail.
    return FClient->wait_until([&] { return position(child) == expected; }, 5s);
}

bool DragBench::step(At pointer, xcb_window_t child, At expected) {
    pointer_to(pointer);
    return wait_position(child, expected);
}

void DragBench::burst(At from, At step, int motions) {
    // While the server is grabbed the program's own requests wait, so every motion queues before
    // any of its moves is carried out: from (100, 50) with step (4, 2), three motions reach (104,
    // 52), (108, 54) and (112, 56).
    FClient->grab_server();
    for (int i = 1; i <= motions; ++i)
        pointer_to({from.x + step.x * i, from.y + step.y * i});
    FClient->ungrab_server();
}

bool DragBench::wait_image(xcb_drawable_t drawable, int x, int y, const bench::Image& expected) {
    return FClient->wait_for_image(drawable, x, y, expected, 5s) == expected;
}

xcb_window_t DragBench::cover(At at, int width, int height) {
    xcb_connection_t* x = FClient->connection();
    const bench::Point main = FClient->absolute_position(FWindow);
    const xcb_window_t id = xcb_generate_id(x);
    const uint32_t values[] = {FClient->screen()->black_pixel, 1};
    // Override-redirect keeps the black cover where it is placed, over the main window's offset
    // plus `at`; the values follow the mask bits in order, back pixel first.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, id, FClient->root(),
                      static_cast<int16_t>(main.x + at.x), static_cast<int16_t>(main.y + at.y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(x, id);
    if (!FClient->wait_viewable(id))
        throw std::runtime_error("the test's cover was not shown");
    return id;
}

void DragBench::end(Ending ending) {
    switch (ending) {
    case Ending::KeyOnMainWindow:
        // The pointer goes to an empty spot so the key reaches the main window rather than a
        // button.
        pointer_to(EMPTY_SPOT);
        FClient->key(END_KEY);
        break;
    case Ending::KeyOnButton:
        pointer_to(inside(FButtons.front(), 2, 2));
        FClient->key(END_KEY);
        break;
    case Ending::LostConnection:
        FClient->kill_client(FWindow);
        break;
    }
}

bool DragBench::wait_registrations() {
    // Only the last button's line is awaited; with three buttons its slot is 2.
    const int last = static_cast<int>(FButtons.size()) - 1;
    return FProgram->wait_for_line(registration_line(FButtons.back(), last));
}

std::vector<std::string> DragBench::lines_from(const std::string& prefix,
                                               const std::string& skipped) const {
    const std::vector<std::string> lines = FProgram->stdout_lines();
    // No line with the prefix leaves `first` at the end, and the result is empty; an empty
    // `skipped` drops nothing.
    auto first = std::find_if(lines.begin(), lines.end(),
                              [&](const std::string& line) { return line.starts_with(prefix); });
    std::vector<std::string> kept;
    std::copy_if(first, lines.end(), std::back_inserter(kept), [&](const std::string& line) {
        return skipped.empty() || !line.starts_with(skipped);
    });
    return kept;
}

std::size_t DragBench::count_lines(const std::string& prefix) const {
    // Counts over all output read so far; callers poll it until the expected number of steps is
    // reached.
    const std::vector<std::string> lines = FProgram->stdout_lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

}  // namespace dragtest
