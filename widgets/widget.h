#pragma once

#include <xcb/xcb.h>

#include "notify_event.h"
#include "object.h"

// Base of the toolkit's widgets. Widgets own no X window: each draws into
// the window and graphics context that Draw is given, at coordinates
// relative to that window.
class TWidget : public TObject {
public:
    TWidget() = default;

    virtual void Draw(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_gcontext_t AGc);
    // Event is lent for the call only; the caller keeps and frees it.
    virtual void HandleEvent(xcb_generic_event_t* Event);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }

    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }

private:
    bool FVisible = true;
    TNotifyEvent FOnClick;
};
