#include "event_loop.h"

#include <cstdlib>
#include <string>

#include "atoms.h"
#include "c_owned.h"
#include "output.h"

namespace {

// The event code is the response type without the sent-event bit 0x80.
constexpr uint8_t kEventCodeMask = 0x7F;

CloseRequestAtoms close_request_atoms_or_exit(xcb_connection_t* connection) {
    std::string error_line;
    const std::optional<CloseRequestAtoms> atoms =
        intern_close_request_atoms(connection, error_line);
    if (!atoms) {
        write_line(error_line);
        std::exit(1);
    }
    return *atoms;
}

}  // namespace

TEventLoop::TEventLoop(xcb_connection_t* AConnection, TWindowWidget& ARootWindow,
                       xcb_gcontext_t AGc, xcb_window_t AWindow)
    : FConnection(AConnection), FRootWindow(ARootWindow), FGc(AGc), FWindow(AWindow) {}

void TEventLoop::Run() {
    const CloseRequestAtoms atoms = close_request_atoms_or_exit(FConnection);
    for (;;) {
        if (xcb_connection_has_error(FConnection)) {
            write_line("Error: Connection to X server lost");
            break;
        }
        c_owned<xcb_generic_event_t> event(xcb_wait_for_event(FConnection));
        if (!event) {
            write_line("Error: Unable to get event");
            break;
        }
        if (!Dispatch(event.get(), atoms))
            break;
    }
    write_line("Exiting event loop");
}

bool TEventLoop::Dispatch(xcb_generic_event_t* Event, const CloseRequestAtoms& Atoms) {
    switch (Event->response_type & kEventCodeMask) {
    case XCB_BUTTON_PRESS:
        write_line("ButtonPress event received");
        // Handed on as received: the widgets tell sent presses apart.
        FRootWindow.HandleEvent(Event);
        return true;
    case XCB_EXPOSE:
        write_line("Expose event received, redrawing window...");
        Redraw();
        return true;
    case XCB_DESTROY_NOTIFY:
        write_line("Window closed");
        return false;
    case XCB_CONFIGURE_NOTIFY:
        write_line("ConfigureNotify event received, redrawing window...");
        Redraw();
        return true;
    case XCB_CLIENT_MESSAGE:
        return HandleClientMessage(*reinterpret_cast<xcb_client_message_event_t*>(Event), Atoms);
    default:
        // Error reports, key presses and the rest are of no interest here.
        return true;
    }
}

bool TEventLoop::HandleClientMessage(const xcb_client_message_event_t& Message,
                                     const CloseRequestAtoms& Atoms) {
    if (Message.type != Atoms.Protocols || Message.data.data32[0] != Atoms.DeleteWindow)
        return true;
    write_line("Window close request received");
    return false;
}

void TEventLoop::Redraw() {
    // The whole tree every time: the exposed rectangle and the new size are
    // not looked at.
    FRootWindow.Draw(FConnection, FWindow, FGc);
    xcb_flush(FConnection);
}
