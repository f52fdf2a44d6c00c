/*
 * Implements XClient over one xcb connection: every query is a blocking request and reply, and
 * every reply passes through take so that it is freed. Windows of a process are found by asking
 * the X-Resource extension which client bases belong to the pid. The search then walks down from
 * the root's children until it meets a window whose id carries such a base, which also reaches a
 * client inside a window-manager frame. The wait functions poll these queries through wait_until,
 * and pixel reads go through pixels::read_rgb.
 */
#include "x_client.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <xcb/res.h>

#include "png_writer.h"
#include "x_image.h"
#include "x_server.h"

namespace bench {

namespace {

template <typename T>
XReply<T> take(T* reply) {
    // A failed request yields a null reply, so callers test the XReply before use.
    return XReply<T>(reply, &std::free);
}

}  // namespace

XClient::XClient(const XServer& server) {
    // A server that the test stops makes the next write fail; that must
    // not end the test process.
    signal(SIGPIPE, SIG_IGN);
    int screen_number = 0;
    FConnection = xcb_connect(server.display().c_str(), &screen_number);
    if (xcb_connection_has_error(FConnection)) {
        xcb_disconnect(FConnection);
        throw std::runtime_error("cannot connect to the X server " + server.display());
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
    // xcb_connect fills in the screen named by the display string; the roots iterator is walked
    // that many steps to reach it.
    for (int i = 0; i < screen_number && screens.rem; ++i)
        xcb_screen_next(&screens);
    FScreen = screens.data;
}

XClient::~XClient() {
    xcb_disconnect(FConnection);
}

xcb_window_t XClient::root() const {
    return FScreen->root;
}

void XClient::sync() {
    // GetInputFocus is used only for its reply: once it arrives, the server has handled every
    // earlier request of this connection.
    take(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
}

// --- finding windows

std::vector<uint32_t> XClient::client_bases_of(pid_t pid) {
    if (!FResourceVersionAsked) {
        // The version is asked once per connection, before the first QueryClientIds.
        take(xcb_res_query_version_reply(FConnection, xcb_res_query_version(FConnection, 1, 2),
                                         nullptr));
        FResourceVersionAsked = true;
    }
    // Client 0 with the local-pid mask asks for the pid of every client.
    xcb_res_client_id_spec_t every_client{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = take(xcb_res_query_client_ids_reply(
        FConnection, xcb_res_query_client_ids(FConnection, 1, &every_client), nullptr));
    std::vector<uint32_t> bases;
    if (!reply)
        return bases;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem;
         xcb_res_client_id_value_next(&ids)) {
        const auto& [client, length] = *ids.data;
        // Ids without a pid, or with a value shorter than the 4 bytes of a pid, are skipped.
        if (!(client.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || length < 4)
            continue;
        if (static_cast<pid_t>(*xcb_res_client_id_value_value(ids.data)) == pid)
            bases.push_back(client.client);
    }
    return bases;
}

bool XClient::owned_by(xcb_window_t window, const std::vector<uint32_t>& bases) const {
    uint32_t mask = xcb_get_setup(FConnection)->resource_id_mask;
    // Bits outside resource_id_mask name the client: with a mask of 0x1FFFFF, window 0x00A00005
    // and base 0x00A00000 both keep 0x00A00000 and match.
    return std::any_of(bases.begin(), bases.end(),
                       [&](uint32_t base) { return (window & ~mask) == (base & ~mask); });
}

// A window manager's frame belongs to the manager: the search goes down
// through windows of other clients until it meets one of the program's.
void XClient::collect_owned(xcb_window_t window, const std::vector<uint32_t>& bases, int depth,
                            std::vector<xcb_window_t>& found) {
    // The search stops at the first owned window, so the program's own child windows are not
    // listed.
    if (owned_by(window, bases)) {
        found.push_back(window);
        return;
    }
    // Depth counts from the root's children at 0, so windows down to five levels below the root
    // are looked at.
    if (depth >= 4)
        return;
    for (xcb_window_t child : children(window))
        collect_owned(child, bases, depth + 1, found);
}

std::vector<xcb_window_t> XClient::top_levels_of(pid_t pid) {
    std::vector<uint32_t> bases = client_bases_of(pid);
    std::vector<xcb_window_t> found;
    if (bases.empty())
        return found;
    for (xcb_window_t child : children(root()))
        collect_owned(child, bases, 0, found);
    // The list is sorted by id, so wait_for_window_of takes the viewable window with the lowest
    // id.
    std::sort(found.begin(), found.end());
    return found;
}

xcb_window_t XClient::wait_for_window_of(pid_t pid, std::chrono::milliseconds timeout) {
    xcb_window_t window = XCB_NONE;
    bool found = wait_until(
        [&] {
            for (xcb_window_t candidate : top_levels_of(pid))
                if (is_viewable(candidate)) {
                    window = candidate;
                    return true;
                }
            return false;
        },
        timeout);
    if (!found)
        throw std::runtime_error("no mapped top-level window of process " + std::to_string(pid));
    return window;
}

xcb_window_t XClient::find_named(xcb_window_t window, const std::string& name, int depth) {
    // A window must be both named and viewable; an unmapped match is passed over and its children
    // are still searched.
    if (this->name(window) == name && is_viewable(window))
        return window;
    if (depth >= 4)
        return XCB_NONE;
    for (xcb_window_t child : children(window))
        if (xcb_window_t found = find_named(child, name, depth + 1))
            return found;
    return XCB_NONE;
}

xcb_window_t XClient::wait_for_window_named(const std::string& name,
                                            std::chrono::milliseconds timeout) {
    xcb_window_t window = XCB_NONE;
    bool found = wait_until(
        [&] {
            for (xcb_window_t top : children(root()))
                if ((window = find_named(top, name, 0)))
                    return true;
            return false;
        },
        timeout);
    if (!found)
        throw std::runtime_error("no mapped window named \"" + name + "\"");
    return window;
}

bool XClient::is_viewable(xcb_window_t window) {
    auto attributes = take(xcb_get_window_attributes_reply(
        FConnection, xcb_get_window_attributes(FConnection, window), nullptr));
    // A window that no longer exists gives no reply and counts as not viewable.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XClient::wait_viewable(xcb_window_t window, bool viewable, std::chrono::milliseconds timeout) {
    return wait_until([&] { return is_viewable(window) == viewable; }, timeout);
}

std::vector<xcb_window_t> XClient::children(xcb_window_t window) {
    auto tree = take(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, window), nullptr));
    if (!tree)
        return {};
    xcb_window_t* first = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

xcb_window_t XClient::parent(xcb_window_t window) {
    auto tree = take(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, window), nullptr));
    // The root's parent is XCB_NONE, and a failed query gives the same.
    return tree ? tree->parent : XCB_NONE;
}

Geometry XClient::geometry(xcb_window_t window) {
    auto reply = take(xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, window), nullptr));
    if (!reply)
        throw std::runtime_error("GetGeometry failed for window " + std::to_string(window));
    return Geometry{reply->x, reply->y, reply->width, reply->height, reply->border_width};
}

Point XClient::absolute_position(xcb_window_t window) {
    // Translating the window's origin (0, 0) into root coordinates gives its inside top-left
    // corner on the screen.
    auto reply = take(xcb_translate_coordinates_reply(
        FConnection, xcb_translate_coordinates(FConnection, window, root(), 0, 0), nullptr));
    if (!reply)
        throw std::runtime_error("TranslateCoordinates failed for window " + std::to_string(window));
    return Point{reply->dst_x, reply->dst_y};
}

std::string XClient::name(xcb_window_t window) {
    // The length 4096 counts 32-bit units, so names up to 16384 bytes are read; any property type
    // is accepted, but only 8-bit data counts as text.
    auto reply = take(xcb_get_property_reply(
        FConnection,
        xcb_get_property(FConnection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(text, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

bool XClient::exists(xcb_window_t window) {
    // GetGeometry fails on an id that names no drawable, which makes the reply null.
    return take(xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, window), nullptr)) !=
           nullptr;
}

xcb_window_t XClient::focus() {
    auto reply = take(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    return reply ? reply->focus : XCB_NONE;
}

bool XClient::wait_for_focus(xcb_window_t window, std::chrono::milliseconds timeout) {
    return wait_until([&] { return focus() == window; }, timeout);
}

// --- pixels

Image XClient::get_image(xcb_drawable_t drawable, int x, int y, int width, int height) {
    pixels::RgbImage image = pixels::read_rgb(FConnection, drawable, x, y, width, height);
    return Image(image.width, image.height, std::move(image.pixels));
}

Image XClient::get_image(xcb_drawable_t drawable) {
    pixels::RgbImage image = pixels::read_rgb(FConnection, drawable);
    return Image(image.width, image.height, std::move(image.pixels));
}

Image XClient::wait_for_image(xcb_drawable_t drawable, int x, int y, int width, int height,
                              const std::function<bool(const Image&)>& shows,
                              std::chrono::milliseconds timeout) {
    std::optional<Image> last;
    wait_until(
        [&] {
            last = get_image(drawable, x, y, width, height);
            return shows(*last);
        },
        timeout);
    // last is always set here: wait_until calls the condition once before it checks the deadline,
    // even with a zero time-out.
    return *last;
}

Image XClient::wait_for_image(xcb_drawable_t drawable, int x, int y, const Image& expected,
                              std::chrono::milliseconds timeout) {
    return wait_for_image(
        drawable, x, y, expected.width(), expected.height(),
        [&](const Image& shown) { return shown == expected; }, timeout);
}

void XClient::screenshot_png(const std::string& path, xcb_window_t window) {
    // XCB_NONE selects the root, giving a picture of the whole screen.
    get_image(window == XCB_NONE ? root() : window).save_png(path);
}

// --- faults and window-manager requests

void XClient::kill_client(xcb_window_t resource) {
    xcb_kill_client(FConnection, resource);
    // The round trip makes sure the server has dropped the client before this returns.
    sync();
}

void XClient::send_delete_window(xcb_window_t window) {
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    // atom interns each name, creating it if it is missing, at one round trip each.
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    // The second word carries the timestamp, here CurrentTime.
    message.data.data32[1] = XCB_CURRENT_TIME;
    // No event mask: the event goes to the client that created the window.
    xcb_send_event(FConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    sync();
}

xcb_atom_t XClient::atom(const std::string& name) {
    auto reply = take(xcb_intern_atom_reply(
        FConnection,
        xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    if (!reply)
        throw std::runtime_error("InternAtom failed for " + name);
    return reply->atom;
}

}  // namespace bench
