#pragma once

// One drag program under test on a private X server, with the helpers the
// drag suites share: pointer steps inside the main window that wait until
// the dragged window has arrived, and the ways a run can end.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bench.h"

namespace dragtest {

using namespace std::chrono_literals;

// A position in the main window; comparable and printable in tests.
struct At {
    int x = 0;
    int y = 0;
    bool operator==(const At&) const = default;
};
void PrintTo(const At& at, std::ostream* out);

// How a test ends a program's loop.
enum class Ending { KeyOnMainWindow, KeyOnButton, LostConnection };
const char* ending_name(Ending ending);
void PrintTo(Ending ending, std::ostream* out);

class DragBench {
public:
    // Starts `path` and waits until its main window and `buttons` child
    // windows are viewable.
    DragBench(const std::string& path, std::size_t buttons,
              std::vector<std::string> arguments = {}, bench::XServer::Options server = {});

    bench::XClient& x() { return *FClient; }
    bench::Program& program() { return *FProgram; }
    xcb_window_t window() const { return FWindow; }
    // The main window's children, in the order they were created.
    const std::vector<xcb_window_t>& buttons() const { return FButtons; }

    // Position of a child window (the outer corner of its border) in the
    // main window.
    At position(xcb_window_t child);
    // Main-window coordinates of the point (x, y) inside the child's border.
    At inside(xcb_window_t child, int x, int y);

    void pointer_to(At point);
    // Moves the main window on the screen from the test's own connection,
    // as another client would, and waits until it stands there.
    void move_window(At to);
    // Sends `window` a ConfigureNotify that claims `claimed`, as another
    // client may (SendEvent with StructureNotify): the server moves and
    // sizes nothing.
    void report_configure(xcb_window_t window, const bench::Geometry& claimed);
    // From the test's own connection, as another client would: gives
    // `child` the window gravity `gravity`, then makes the main window
    // smaller by `by` and waits until it has that size. The server moves
    // the child as its gravity says and tells it with a GravityNotify.
    void shrink_window(xcb_window_t child, uint32_t gravity, At by);
    void press_on(xcb_window_t child, int x, int y, uint8_t button = 1);
    // Moves the pointer and waits until `child` is at `expected`; false on
    // time-out.
    bool step(At pointer, xcb_window_t child, At expected);
    bool wait_position(xcb_window_t child, At expected);
    // Moves the pointer from `from` by `step`, `motions` times, with the
    // server grabbed: the program gets every motion before any move it
    // asks for is carried out, as on a busy machine.
    void burst(At from, At step, int motions);

    // Pixels of a drawable compared with a reference; waits until they are
    // equal, false on time-out.
    bool wait_image(xcb_drawable_t drawable, int x, int y, const bench::Image& expected);

    // Maps a black window of the test's own over the part of the main
    // window at `at`, on top of every window; taking it away exposes what
    // it covered.
    xcb_window_t cover(At at, int width, int height);

    void end(Ending ending);

    // Waits until the registration line of the last button has been read.
    bool wait_registrations();

    // Standard output lines from the first one starting with `prefix` on,
    // leaving out those that start with `skipped` when it is not empty.
    std::vector<std::string> lines_from(const std::string& prefix,
                                        const std::string& skipped = "") const;
    // Number of standard output lines that start with `prefix`.
    std::size_t count_lines(const std::string& prefix) const;

private:
    std::unique_ptr<bench::XServer> FServer;
    std::unique_ptr<bench::XClient> FClient;
    std::unique_ptr<bench::Program> FProgram;
    xcb_window_t FWindow = XCB_NONE;
    std::vector<xcb_window_t> FButtons;
};


// The line the table programs print for each registration.
std::string registration_line(xcb_window_t button, int slot);

}  // namespace dragtest
