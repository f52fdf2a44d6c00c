#pragma once

#include <xcb/xcb.h>

#include "atoms.h"
#include "object.h"
#include "window_widget.h"

// The toolkit's blocking X event loop for one top-level window: exposure
// and configuration redraw the whole widget tree, button presses go to the
// tree, and the loop ends on the window manager's close request, on a
// destroyed window or on a broken connection. It owns none of what it is
// given.
class TEventLoop : public TObject {
public:
    TEventLoop(xcb_connection_t* AConnection, TWindowWidget& ARootWindow, xcb_gcontext_t AGc,
               xcb_window_t AWindow);

    // Returns once the loop has ended. Errors raised while the tree draws
    // or handles an event pass out unhandled. When the close-request atoms
    // cannot be obtained the program ends at once with exit code 1.
    void Run();

private:
    // Both return false when the event ends the loop.
    bool Dispatch(xcb_generic_event_t* Event, const CloseRequestAtoms& Atoms);
    bool HandleClientMessage(const xcb_client_message_event_t& Message,
                             const CloseRequestAtoms& Atoms);
    void Redraw();

    xcb_connection_t* FConnection;
    TWindowWidget& FRootWindow;
    xcb_gcontext_t FGc;
    xcb_window_t FWindow;
};
