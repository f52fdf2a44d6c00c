#include "widget.h"

// A bare widget shows nothing and reacts to nothing; descendants override
// what they need.
void TWidget::Draw(xcb_connection_t*, xcb_window_t, xcb_gcontext_t) {}

void TWidget::HandleEvent(xcb_generic_event_t*) {}
