#pragma once

#include <vector>
#include <xcb/xcb.h>

#include "widget.h"

// Stands for a program's top-level window: clears it and hands drawing
// and events to its children in the order they were added. It holds the
// children by reference and owns none of them; the same widget may be
// added more than once.
class TWindowWidget : public TWidget {
public:
    explicit TWindowWidget(xcb_screen_t* AScreen);

    // A null widget is ignored.
    void AddWidget(TWidget* Widget);

    void Draw(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_gcontext_t AGc) override;
    void HandleEvent(xcb_generic_event_t* Event) override;

private:
    std::vector<TWidget*> FWidgets;
    xcb_screen_t* FScreen;
};
