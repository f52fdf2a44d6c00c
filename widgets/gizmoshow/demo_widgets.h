#pragma once

#include <memory>
#include <xcb/xcb.h>

#include "event_handler.h"
#include "string4unit.h"
#include "widgetsunit.h"

// The demonstration's widget tree: a Russian label, a right-to-left Hebrew
// label and a push button in one window widget. The texts live here; the
// labels only refer to them.
struct DemoWidgets {
    std::unique_ptr<string4> MyText1;
    std::unique_ptr<string4> MyText2;
    std::unique_ptr<TWindowWidget> MainWindow;
    std::unique_ptr<TLabel> Label1;
    std::unique_ptr<TLabel> Label2;
    std::unique_ptr<TButton> Button;
    std::unique_ptr<TEventHandler> EventHandler;

    // Frees everything, the texts before the labels that refer to them:
    // no label is drawn again by then.
    void Release();
};

// Builds the tree and binds the button's click handler, writing each
// step's progress lines.
DemoWidgets build_demo_widgets(xcb_screen_t* screen);
