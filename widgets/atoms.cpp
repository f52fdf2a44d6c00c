/*
 * Interns atoms by name, with one blocking round trip for each request, and builds the window
 * manager's close-request pair from two such lookups. Failure shows as an empty optional, and for
 * the pair it also comes with an error line.
 */
#include "atoms.h"

#include <cstdint>

#include "c_owned.h"

std::optional<xcb_atom_t> intern_atom(xcb_connection_t* connection, std::string_view name) {
    // The request's length field is 16 bits wide, so names are expected to stay under 65536 bytes.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, /*only_if_exists=*/0, static_cast<uint16_t>(name.size()), name.data());
    c_owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    if (!reply)
        return std::nullopt;
    return reply->atom;
}

std::optional<CloseRequestAtoms> intern_close_request_atoms(xcb_connection_t* connection,
                                                            std::string& error_line) {
    const char* const kNames[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW"};
    xcb_atom_t atoms[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::optional<xcb_atom_t> atom = intern_atom(connection, kNames[i]);
        if (!atom) {
            error_line = std::string("Error: Unable to get ") + kNames[i] + " atom";
            return std::nullopt;
        }
        atoms[i] = *atom;
    }
    return CloseRequestAtoms{atoms[0], atoms[1]};
}
