// A small X client for the bench's own tests: one top-level window with
// one child, a known background colour each, a text drawn with PolyText8,
// and a line on standard output for every event it gets. It ends only on a
// lost connection ("connection lost") or a close request when started with
// --close-ends.
//
//   ready <window> <child>            once both are created and mapped
//   drawn                              after the text is drawn on Expose
//   press|release <button> <x> <y> top|child
//   motion <x> <y> top|child
//   key <keycode>
//   mapping-notify
//   client-message <type> <first datum>   atom names
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <xcb/xcb.h>

#include "output.h"

namespace {

// Used as the background pixel values of the two windows, and the top colour also as the GC
// background behind the text.
constexpr uint32_t kTopColour = 0x336699;
constexpr uint32_t kChildColour = 0xCC3300;
constexpr uint32_t kTextColour = 0xFFFFFF;
// Drawn at baseline x 10, y 130 in the top window, below the child, which covers y 20 to 79.
constexpr const char* kText = "Bench 123";
constexpr int kTextX = 10, kTextY = 130;

// xcb allocates replies and events with malloc and leaves freeing them to the caller.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Shared by setup and the event loop; close_ends comes from the first argument.
struct Probe {
    xcb_connection_t* connection;
    xcb_screen_t* screen;
    xcb_window_t top, child;
    xcb_gcontext_t gc;
    bool close_ends;
};

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    // A blocking round trip; only_if_exists 0 creates the atom when missing, and a failed reply
    // gives XCB_NONE.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

std::string atom_name(xcb_connection_t* connection, xcb_atom_t atom) {
    Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr), &std::free);
    // An atom the server rejects is printed as its number, so the output line still appears.
    if (!reply)
        return std::to_string(atom);
    // The name is not null-terminated, so its length bounds the copy.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
}

void create_windows(Probe& probe) {
    probe.top = xcb_generate_id(probe.connection);
    // Values follow the bit order of the mask: back pixel before event mask.
    uint32_t top_values[] = {kTopColour, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                                             XCB_EVENT_MASK_BUTTON_PRESS |
                                             XCB_EVENT_MASK_BUTTON_RELEASE |
                                             XCB_EVENT_MASK_POINTER_MOTION};
    xcb_create_window(probe.connection, XCB_COPY_FROM_PARENT, probe.top, probe.screen->root, 40, 40,
                      220, 160, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, probe.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, top_values);

    const char* title = "bench probe";
    xcb_change_property(probe.connection, XCB_PROP_MODE_REPLACE, probe.top, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(strlen(title)), title);
    // Listing WM_DELETE_WINDOW in WM_PROTOCOLS asks the window manager to close the window by
    // sending a client message, which log_event reports.
    xcb_atom_t delete_window = intern(probe.connection, "WM_DELETE_WINDOW");
    xcb_change_property(probe.connection, XCB_PROP_MODE_REPLACE, probe.top,
                        intern(probe.connection, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &delete_window);

    probe.child = xcb_generate_id(probe.connection);
    // No key press or plain motion mask here, so those events over the child reach the top window
    // and are logged as "top" with top's coordinates.
    uint32_t child_values[] = {kChildColour, XCB_EVENT_MASK_BUTTON_PRESS |
                                                 XCB_EVENT_MASK_BUTTON_RELEASE |
                                                 XCB_EVENT_MASK_BUTTON_MOTION};
    // 80×60 at 120,20 inside the top window, so x 120 to 199 and y 20 to 79 there.
    xcb_create_window(probe.connection, XCB_COPY_FROM_PARENT, probe.child, probe.top, 120, 20, 80,
                      60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, probe.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, child_values);

    probe.gc = xcb_generate_id(probe.connection);
    xcb_font_t font = xcb_generate_id(probe.connection);
    // 5 is the length of "fixed".
    xcb_open_font(probe.connection, font, 5, "fixed");
    uint32_t gc_values[] = {kTextColour, kTopColour, font};
    xcb_create_gc(probe.connection, probe.gc, probe.top,
                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gc_values);

    // Subwindows first, so the child shows as soon as the top window is mapped.
    xcb_map_subwindows(probe.connection, probe.top);
    xcb_map_window(probe.connection, probe.top);
    // Once GetInputFocus is answered, every earlier request has been processed by the server, so
    // "ready" comes after the windows exist there.
    std::free(xcb_get_input_focus_reply(probe.connection, xcb_get_input_focus(probe.connection),
                                        nullptr));
    write_linef("ready %u %u", probe.top, probe.child);
}

void draw_text(const Probe& probe) {
    // A PolyText8 item is a length byte, a delta byte and the characters; one item holds at most
    // 254 characters.
    uint8_t item[2 + 254];
    size_t length = strlen(kText);
    item[0] = static_cast<uint8_t>(length);
    // Delta 0: no extra horizontal offset before the text.
    item[1] = 0;
    memcpy(item + 2, kText, length);
    // The request length counts the two header bytes: "Bench 123" is 9 characters, so 11 bytes.
    xcb_poly_text_8(probe.connection, probe.top, probe.gc, kTextX, kTextY,
                    static_cast<uint32_t>(length + 2), item);
    // A round trip: once "drawn" is out, the text is on the screen for
    // every other client too.
    std::free(xcb_get_input_focus_reply(probe.connection, xcb_get_input_focus(probe.connection),
                                        nullptr));
    write_line("drawn");
}

// Any window other than the child is reported as "top".
const char* which(const Probe& probe, xcb_window_t window) {
    return window == probe.child ? "child" : "top";
}

// False when the event ends the probe.
bool log_event(const Probe& probe, const xcb_generic_event_t* event) {
    // The mask clears the bit set on events delivered through SendEvent, so sent events are logged
    // like real ones.
    switch (event->response_type & 0x7F) {
    case XCB_EXPOSE:
        // Count 0 marks the last Expose of a series, so the text is drawn once per series.
        if (reinterpret_cast<const xcb_expose_event_t*>(event)->count == 0 &&
            reinterpret_cast<const xcb_expose_event_t*>(event)->window == probe.top)
            draw_text(probe);
        return true;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
        // Coordinates are relative to the event window: a press with button 1 at the child's
        // top-left corner logs "press 1 0 0 child".
        write_linef("%s %u %d %d %s",
                    (event->response_type & 0x7F) == XCB_BUTTON_PRESS ? "press" : "release",
                    button->detail, button->event_x, button->event_y, which(probe, button->event));
        return true;
    }
    // Comes for any pointer move over the top window, and for moves over the child only while a
    // button is held.
    case XCB_MOTION_NOTIFY: {
        auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        write_linef("motion %d %d %s", motion->event_x, motion->event_y, which(probe, motion->event));
        return true;
    }
    case XCB_KEY_PRESS:
        write_linef("key %u", reinterpret_cast<const xcb_key_press_event_t*>(event)->detail);
        return true;
    case XCB_CLIENT_MESSAGE: {
        auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        write_linef("client-message %s %s", atom_name(probe.connection, message->type).c_str(),
                    atom_name(probe.connection, message->data.data32[0]).c_str());
        // The message is logged first, then ends the probe only when started with --close-ends.
        return !probe.close_ends;
    }
    // Mapping notifications reach every client without an event mask.
    case XCB_MAPPING_NOTIFY:
        write_line("mapping-notify");
        return true;
    default:
        return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Probe probe{};
    // Only the first argument is checked.
    probe.close_ends = argc > 1 && strcmp(argv[1], "--close-ends") == 0;
    int screen_number = 0;
    // A null display name means DISPLAY; screen_number receives the screen given there.
    probe.connection = xcb_connect(nullptr, &screen_number);
    // xcb_connect returns a connection in an error state rather than null on failure.
    if (xcb_connection_has_error(probe.connection)) {
        write_line("cannot connect");
        return 1;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(probe.connection));
    // Walks to the screen from DISPLAY: ":1.1" gives the second root.
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&screens);
    probe.screen = screens.data;
    create_windows(probe);

    for (;;) {
        // A null event means the connection is broken.
        Reply<xcb_generic_event_t> event(xcb_wait_for_event(probe.connection), &std::free);
        if (!event) {
            write_line("connection lost");
            break;
        }
        if (!log_event(probe, event.get()))
            break;
    }
    xcb_disconnect(probe.connection);
    return 0;
}
