// gizmoshow: the widget toolkit's demonstration. One window with a Russian
// label, a Hebrew label and a button that reports its clicks; it ends when
// the window manager asks to close the window.

#include <clocale>
#include <memory>
#include <new>

#include "demo_widgets.h"
#include "exceptions.h"
#include "output.h"
#include "startup_failure.h"
#include "unhandled.h"
#include "widgetsunit.h"
#include "x_startup.h"

namespace {

void set_locale() {
    write_line("Setting locale...");
    std::setlocale(LC_ALL, "");
}

std::unique_ptr<TEventLoop> create_event_loop(xcb_connection_t* connection,
                                              TWindowWidget& main_window, xcb_gcontext_t gc,
                                              xcb_window_t window) {
    write_line("Creating event loop...");
    auto loop = std::make_unique<TEventLoop>(connection, main_window, gc, window);
    write_line("Event loop created");
    return loop;
}

// False when an error of the kit ended the loop; it has been reported.
bool run_event_loop(TEventLoop& loop) {
    write_line("Running event loop...");
    try {
        loop.Run();
        return true;
    } catch (const Exception& error) {
        write_line("An error occurred: " + error.Message());
        return false;
    } catch (const std::bad_alloc&) {
        // Memory running out is one of the run-time layer's own errors,
        // even though C++ raises it outside the Exception tree.
        write_line("An error occurred: Out of memory");
        return false;
    }
}

void clean_up(DemoWidgets& widgets, std::unique_ptr<TEventLoop>& loop, GraphicsContext& gc,
              XConnection& connection) {
    write_line("Cleaning up...");
    widgets.Release();
    loop.reset();
    gc.Free();
    // The window goes with the connection.
    connection.reset();
    write_line("Cleanup complete");
}

int gizmoshow() {
    set_locale();
    XConnection connection = connect_to_x_server();
    xcb_screen_t* screen = get_screen(connection.get());
    const xcb_window_t window = create_window(connection.get(), *screen);
    const CloseRequestAtoms atoms = get_atoms(connection.get());
    set_delete_window_protocol(connection.get(), window, atoms);
    map_window(connection.get(), window);
    GraphicsContext gc = create_graphics_context(connection.get(), *screen, window);
    DemoWidgets widgets = build_demo_widgets(screen);
    std::unique_ptr<TEventLoop> loop =
        create_event_loop(connection.get(), *widgets.MainWindow, gc.Id(), window);
    check_connection_before_loop(connection.get());

    if (!run_event_loop(*loop))
        return 1;

    clean_up(widgets, loop, gc, connection);
    return 0;
}

}  // namespace

int main() {
    return run_main([] {
        try {
            return gizmoshow();
        } catch (const StartupFailure& failure) {
            write_line(failure.Line());
            return 1;
        }
    });
}
