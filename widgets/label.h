#pragma once

#include <cstdint>
#include <xcb/xcb.h>

#include "string4unit.h"
#include "widget.h"

// A line of text on a white box. The label refers to its string without
// owning it, so a change to the string shows at the next Draw.
class TLabel : public TWidget {
public:
    TLabel(string4& AText, int32_t AX, int32_t AY, xcb_screen_t* AScreen, bool AIsRTL);

    void Draw(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_gcontext_t AGc) override;

    string4& Text() const { return *FText; }
    void SetText(string4& Value) { FText = &Value; }

private:
    string4* FText;
    int32_t FX;
    int32_t FY;
    bool FIsRTL;
    xcb_screen_t* FScreen;
};
