#include "button.h"

#include <utility>

#include "drawing.h"
#include "narrow.h"

namespace {

// The caption sits at a fixed place from the top-left corner, whatever
// the button's size.
constexpr int64_t kCaptionOffsetX = 10;
constexpr int64_t kBaselineOffsetY = 20;

}  // namespace

TButton::TButton(std::string AText, int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight,
                 xcb_screen_t* AScreen)
    : FText(std::move(AText)), FX(AX), FY(AY), FWidth(AWidth), FHeight(AHeight),
      FScreen(AScreen) {}

void TButton::Draw(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_gcontext_t AGc) {
    if (!Visible())
        return;
    const xcb_screen_t& screen = screen_to_draw_on(FScreen);

    set_foreground(AConnection, AGc, screen.white_pixel);
    const xcb_rectangle_t box{narrow::to_int16(FX), narrow::to_int16(FY),
                              narrow::to_uint16(FWidth), narrow::to_uint16(FHeight)};
    fill_box(AConnection, AWindow, AGc, box);
    set_foreground(AConnection, AGc, screen.black_pixel);

    const int16_t baseline = narrow::to_int16(FY + kBaselineOffsetY);
    const int16_t caption_x = narrow::to_int16(FX + kCaptionOffsetX);
    draw_text_item(AConnection, AWindow, AGc, caption_x, baseline, text_item(FText));
}

void TButton::HandleEvent(xcb_generic_event_t* Event) {
    // Compared whole: a ButtonPress that another client sent carries the
    // sent-event bit and must not press the button.
    if (Event->response_type != XCB_BUTTON_PRESS)
        return;
    const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(Event);
    if (Contains(press->event_x, press->event_y) && OnClick().Assigned())
        OnClick()(this);
}

bool TButton::Contains(int64_t X, int64_t Y) const {
    // Wide arithmetic: FX + FWidth must not overflow. The right column and
    // the bottom row just past the filled box count as inside.
    return FX <= X && X <= int64_t{FX} + FWidth && FY <= Y && Y <= int64_t{FY} + FHeight;
}
