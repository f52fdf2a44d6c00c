// Loaded into gizmoshow with LD_PRELOAD in place of libxcb's PolyText8: the
// first text that a widget draws raises an error, so that a test sees what
// the program does with an error that leaves its event loop. Which error
// is named by GIZMOSHOW_DRAW_FAULT: "range" for the kit's range error,
// "memory" for memory running out, anything else for an error from
// outside the kit.

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>
#include <xcb/xcb.h>

#include "exceptions.h"

extern "C" xcb_void_cookie_t xcb_poly_text_8(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t,
                                             int16_t, int16_t, uint32_t, const uint8_t*) {
    const char* fault = std::getenv("GIZMOSHOW_DRAW_FAULT");
    if (fault != nullptr && std::string_view(fault) == "range")
        throw ERangeError();
    if (fault != nullptr && std::string_view(fault) == "memory")
        throw std::bad_alloc();
    throw std::runtime_error("not one of the kit's errors");
}
