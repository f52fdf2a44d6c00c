#include "label.h"

#include <algorithm>
#include <string>

#include "drawing.h"
#include "narrow.h"

namespace {

// The box is fixed: a longer text simply runs past it.
constexpr uint16_t kBoxWidth = 200;
constexpr uint16_t kBoxHeight = 30;
constexpr int64_t kTextOffsetX = 5;
constexpr int64_t kBaselineOffsetY = 20;

}  // namespace

TLabel::TLabel(string4& AText, int32_t AX, int32_t AY, xcb_screen_t* AScreen, bool AIsRTL)
    : FText(&AText), FX(AX), FY(AY), FIsRTL(AIsRTL), FScreen(AScreen) {}

void TLabel::Draw(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_gcontext_t AGc) {
    if (!Visible())
        return;
    const int16_t x = narrow::to_int16(FX);
    const int16_t y = narrow::to_int16(FY);
    const xcb_screen_t& screen = screen_to_draw_on(FScreen);

    set_foreground(AConnection, AGc, screen.white_pixel);
    fill_box(AConnection, AWindow, AGc, {x, y, kBoxWidth, kBoxHeight});
    set_foreground(AConnection, AGc, screen.black_pixel);

    std::string utf8_text = FText->ToUTF8();
    // The server font draws one glyph per byte, so right-to-left text is
    // turned around byte by byte, multi-byte sequences included.
    if (FIsRTL)
        std::reverse(utf8_text.begin(), utf8_text.end());

    const int16_t baseline = narrow::to_int16(FY + kBaselineOffsetY);
    const int16_t text_x = narrow::to_int16(FX + kTextOffsetX);
    const std::vector<uint8_t> item = text_item(utf8_text);
    draw_text_item(AConnection, AWindow, AGc, text_x, baseline, item);
    xcb_flush(AConnection);
}
