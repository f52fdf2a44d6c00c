#pragma once

#include <cstdint>
#include <string>
#include <xcb/xcb.h>

#include "widget.h"

// A push button: a white box with its caption, pressed by any pointer
// button inside its rectangle, edges included. Its requests leave with the
// next flush on the connection.
class TButton : public TWidget {
public:
    TButton(std::string AText, int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight,
            xcb_screen_t* AScreen);

    void Draw(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_gcontext_t AGc) override;
    // Calls OnClick with the button as sender for a ButtonPress from the
    // server that falls on the button; sent events are ignored.
    void HandleEvent(xcb_generic_event_t* Event) override;

private:
    bool Contains(int64_t X, int64_t Y) const;

    std::string FText;
    int32_t FX;
    int32_t FY;
    int32_t FWidth;
    int32_t FHeight;
    xcb_screen_t* FScreen;
};
