#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

// InternAtom (creating the atom if need be) and its reply, waited for at
// once. nullopt when no reply comes, e.g. on a broken connection; an X
// error of the request arrives later as an event.
std::optional<xcb_atom_t> intern_atom(xcb_connection_t* connection, std::string_view name);

// The two atoms of the window manager's close request.
struct CloseRequestAtoms {
    xcb_atom_t Protocols;
    xcb_atom_t DeleteWindow;
};

// Interns WM_PROTOCOLS, and only then WM_DELETE_WINDOW. When one of them
// cannot be obtained, returns nullopt with the line that reports it in
// `error_line`.
std::optional<CloseRequestAtoms> intern_close_request_atoms(xcb_connection_t* connection,
                                                            std::string& error_line);
