// Fills the button table the way a test needs it:
//   sliders_driver COUNT [CAPTION]
// registers COUNT free buttons on a grid, five to a row, all with CAPTION
// (default "b"), whose action prints "action <slot>"; then runs the loop
// and prints "bye!".
#include <cstdlib>
#include <string>

#include "output.h"
#include "unhandled.h"
#include "x_display.h"
#include "xcb_sliders.h"

namespace {

using namespace xcb_sliders;

constexpr int32_t COLUMNS = 5;
constexpr int32_t COLUMN_STEP = 55;
constexpr int32_t ROW_STEP = 25;
constexpr int32_t MARGIN = 10;

void report_action(int32_t b_id) {
    write_linef("action %d", b_id);
}

int run(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    const std::string caption = argc > 2 ? argv[2] : "b";

    if (!connect_to_display(c, screen))
        return 1;
    create_window();
    for (int32_t i = 0; i < count; ++i)
        alloc_button(create_button(DRAGGABLE, caption.c_str(), MARGIN + (i % COLUMNS) * COLUMN_STEP,
                                   MARGIN + (i / COLUMNS) * ROW_STEP, report_action));
    xcb_flush(c);
    event_loop();
    write_line("bye!");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return run_main([&] { return run(argc, argv); });
}
