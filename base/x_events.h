#pragma once

#include <xcb/xcb.h>

#include "c_owned.h"

// A program's event loop: blocks for each event and hands it to `handle`,
// which returns false to end the loop. A lost connection ends it too.
// Every event is released after its handling, the last one included.
template <typename Handler>
void for_each_x_event(xcb_connection_t* connection, Handler handle) {
    for (;;) {
        c_owned<xcb_generic_event_t> event(xcb_wait_for_event(connection));
        if (!event || !handle(*event))
            return;
    }
}
