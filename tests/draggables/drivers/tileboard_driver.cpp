// Builds tileboard's window with one red button whose label is LENGTH
// letters "a":  tileboard_driver LENGTH
// then runs the loop and prints "bye!".
#include <cstdlib>
#include <string>

#include "board.h"
#include "output.h"
#include "unhandled.h"
#include "x_display.h"

namespace {

using namespace tileboard;

int run(int argc, char** argv) {
    const int length = argc > 1 ? std::atoi(argv[1]) : 1;
    const std::string label(static_cast<std::size_t>(length), 'a');

    if (!connect_to_display(c, screen))
        return 1;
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
