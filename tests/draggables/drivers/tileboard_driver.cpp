// Builds tileboard's window with one red button whose label is LENGTH
// letters "a":  tileboard_driver LENGTH
// then runs the loop and prints "bye!".
#include <cstdlib>
#include <string>

#include "board.h"
#include "output.h"
#include "unhandled.h"

namespace {

using namespace tileboard;

int run(int argc, char** argv) {
    const int length = argc > 1 ? std::atoi(argv[1]) : 1;
    const std::string label(static_cast<std::size_t>(length), 'a');

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        write_line("Error: Unable to connect to X server");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    create_window();
    alloc_button(create_button(label.c_str(), 20, 50, draw_red));
    xcb_flush(c);
    event_loop();
    write_line("bye!");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run_main([&] { return run(argc, argv); });
}
