#pragma once

// The widget toolkit: widgets drawn with core X requests into one window,
// and the event loop that drives them.

#include "button.h"
#include "event_loop.h"
#include "label.h"
#include "notify_event.h"
#include "widget.h"
#include "window_widget.h"
