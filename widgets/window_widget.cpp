#include "window_widget.h"

#include <cstddef>

#include "drawing.h"
#include "output.h"

namespace {

// The window widget knows no size of its own: it always clears the area
// of the kit's standard window, whatever the real window measures.
constexpr xcb_rectangle_t kClearedArea{0, 0, 400, 300};

}  // namespace

TWindowWidget::TWindowWidget(xcb_screen_t* AScreen) : FScreen(AScreen) {}

void TWindowWidget::AddWidget(TWidget* Widget) {
    if (Widget != nullptr)
        FWidgets.push_back(Widget);
}

void TWindowWidget::Draw(xcb_connection_t* AConnection, xcb_window_t AWindow,
                         xcb_gcontext_t AGc) {
    if (!Visible())
        return;
    set_foreground(AConnection, AGc, screen_to_draw_on(FScreen).white_pixel);
    fill_box(AConnection, AWindow, AGc, kClearedArea);
    // Counted once and indexed, not iterated: a child may add widgets
    // while the pass runs, and those wait for the next pass.
    const std::size_t count = FWidgets.size();
    for (std::size_t i = 0; i < count; ++i) {
        write_linef("Drawing widget %zu", i);
        FWidgets[i]->Draw(AConnection, AWindow, AGc);
    }
    xcb_flush(AConnection);
}

void TWindowWidget::HandleEvent(xcb_generic_event_t* Event) {
    const std::size_t count = FWidgets.size();
    for (std::size_t i = 0; i < count; ++i)
        FWidgets[i]->HandleEvent(Event);
}
