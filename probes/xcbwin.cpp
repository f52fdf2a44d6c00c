/*
 * Drives one window over its own X connection. The constructor connects and takes the first
 * screen; CreateWindow then makes the window, a colormap and a graphics context. Every drawing
 * call goes through FWindow and FGc and flushes, so CreateWindow must come before any drawing or
 * colour change. SetForeground keeps FForeground matching the context's foreground so that
 * repeated changes are skipped. Checked requests wait for the server's answer through
 * ReportIfRefused, and Run and ProcessPendingEvent pass the events they take to HandleEvent.
 */
#include "xcbwin.h"

#include <cstdlib>
#include <vector>

#include "c_owned.h"
#include "output.h"

namespace {

// ImageText8 carries its length in one byte.
constexpr std::size_t kMaxImageTextBytes = 255;
constexpr uint16_t kBorderWidth = 10;
// Arc angles count in 64ths of a degree, so a full turn is 23040.
constexpr int16_t kFullCircle = 360 * 64;

uint8_t event_code(const xcb_generic_event_t& event) {
    // Without the bit that marks an event sent by another client.
    return event.response_type & 0x7F;
}

}  // namespace

TXcbwin::TXcbwin(bool AShowInfo) : FShowInfo(AShowInfo) {
    FConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(FConnection)) {
        write_line("Cannot open display");
        std::exit(1);
    }
    FScreen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    if (FShowInfo) {
        write_line("Screen Information");
        write_linef("Width: %u", unsigned{FScreen->width_in_pixels});
        write_linef("Height: %u", unsigned{FScreen->height_in_pixels});
    }
}

TXcbwin::~TXcbwin() {
    if (!FClosed)
        Disconnect();
}

// Clearing FConnection makes a second call return at once, and FClosed then keeps the destructor
// from closing again.
void TXcbwin::Disconnect() {
    if (!FConnection)
        return;
    xcb_disconnect(FConnection);
    FConnection = nullptr;
    FClosed = true;
}

void TXcbwin::ReportIfRefused(xcb_void_cookie_t ACookie, std::string_view ALine) {
    // xcb_request_check flushes first; the error record it returns is freed along with `error`.
    c_owned<xcb_generic_error_t> error(xcb_request_check(FConnection, ACookie));
    // A connection that broke before the answer hands back no error record
    // either, and then nothing tells that the request was carried out.
    if (error || xcb_connection_has_error(FConnection))
        write_line(ALine);
}

void TXcbwin::CreateWindow(uint16_t AWidth, uint16_t AHeight) {
    FWidth = AWidth;
    FHeight = AHeight;

    FWindow = xcb_generate_id(FConnection);
    // Values follow the order of their mask bits, lowest first: the background pixel, then the
    // event mask.
    const uint32_t window_values[] = {FScreen->white_pixel,
                                      XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
    ReportIfRefused(xcb_create_window_checked(FConnection, XCB_COPY_FROM_PARENT, FWindow,
                                              FScreen->root, 0, 0, AWidth, AHeight, kBorderWidth,
                                              XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual,
                                              XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, window_values),
                    "Error: Failed to create window");

    // Nothing here sets this colormap on the window or installs it.
    FColormap = xcb_generate_id(FConnection);
    ReportIfRefused(xcb_create_colormap_checked(FConnection, XCB_COLORMAP_ALLOC_NONE, FColormap,
                                                FWindow, FScreen->root_visual),
                    "Error: Failed to create colormap");

    ReportIfRefused(xcb_map_window_checked(FConnection, FWindow), "Error: Failed to map window");
    // From here on, the destructor closes the connection.
    FClosed = false;

    // The context starts white while FForeground is still 0. Clear then sends white, fills the
    // window and leaves both the context and FForeground at 0.
    FGc = CreateGraphicsContext(FScreen->white_pixel);
    write_linef("Graphics context created: %u", FGc);
    Clear();
}

xcb_gcontext_t TXcbwin::CreateGraphicsContext(uint32_t AColor) {
    xcb_gcontext_t gc = xcb_generate_id(FConnection);
    write_linef("Creating graphics context: Color=%08X", AColor);
    // Foreground, background, then graphics exposures switched on, in the ascending order of their
    // mask bits.
    const uint32_t values[] = {AColor, FScreen->white_pixel, 1};
    // The context is made on FWindow, so the window must exist first.
    ReportIfRefused(xcb_create_gc_checked(FConnection, gc, FWindow,
                                          XCB_GC_FOREGROUND | XCB_GC_BACKGROUND |
                                              XCB_GC_GRAPHICS_EXPOSURES,
                                          values),
                    "Error: Failed to create graphics context");
    return gc;
}

void TXcbwin::Clear() {
    write_line("Clearing the window with white color...");
    SetForeground(FScreen->white_pixel);
    FillRectangle(0, 0, FWidth, FHeight);
    SetForeground(0);
    Flush();
}

void TXcbwin::SetColor(uint8_t ARed, uint8_t AGreen, uint8_t ABlue) {
    // Packs the channels as 0xRRGGBB and uses that number as the pixel value, so 255, 0, 0 gives
    // 00FF0000.
    const uint32_t color = uint32_t{ARed} << 16 | uint32_t{AGreen} << 8 | ABlue;
    write_linef("Setting color: R=%u, G=%u, B=%u, Color=%08X", unsigned{ARed}, unsigned{AGreen},
                unsigned{ABlue}, color);
    SetForeground(color);
}

void TXcbwin::SetForeground(uint32_t AColor) {
    // Skipping is right only while FForeground matches the context, which Clear makes true just
    // after the context is made; every later foreground change goes through here.
    if (AColor == FForeground)
        return;
    write_linef("Changing foreground color to: %08X", AColor);
    ReportIfRefused(xcb_change_gc_checked(FConnection, FGc, XCB_GC_FOREGROUND, &AColor),
                    "Error: Failed to change GC foreground");
    FForeground = AColor;
}

void TXcbwin::DrawPoint(int16_t AX, int16_t AY) {
    const xcb_point_t point{AX, AY};
    // This request is not checked, so a refusal comes back as an error in the event queue. Run and
    // ProcessPendingEvent pass it to HandleEvent, which ignores it.
    xcb_poly_point(FConnection, XCB_COORD_MODE_ORIGIN, FWindow, FGc, 1, &point);
    Flush();
}

void TXcbwin::DrawLine(int16_t AX1, int16_t AY1, int16_t AX2, int16_t AY2) {
    const xcb_point_t ends[] = {{AX1, AY1}, {AX2, AY2}};
    xcb_poly_line(FConnection, XCB_COORD_MODE_ORIGIN, FWindow, FGc, 2, ends);
    Flush();
}

void TXcbwin::DrawRectangle(int16_t AX, int16_t AY, uint16_t AWidth, uint16_t AHeight) {
    const xcb_rectangle_t rectangle{AX, AY, AWidth, AHeight};
    xcb_poly_rectangle(FConnection, FWindow, FGc, 1, &rectangle);
    Flush();
}

void TXcbwin::FillRectangle(uint16_t AX, uint16_t AY, uint16_t AWidth, uint16_t AHeight) {
    write_linef("Drawing rectangle: X=%u, Y=%u, Width=%u, Height=%u", unsigned{AX}, unsigned{AY},
                unsigned{AWidth}, unsigned{AHeight});
    // The position travels as its 16 bits: 65535 arrives as -1.
    const xcb_rectangle_t rectangle{static_cast<int16_t>(AX), static_cast<int16_t>(AY), AWidth,
                                    AHeight};
    ReportIfRefused(xcb_poly_fill_rectangle_checked(FConnection, FWindow, FGc, 1, &rectangle),
                    "Error: Failed to draw filled rectangle");
    Flush();
}

void TXcbwin::DrawEllipse(int16_t AX, int16_t AY, uint16_t AWidth, uint16_t AHeight) {
    // AX and AY are the top-left corner of the bounding box that AWidth and AHeight span.
    const xcb_arc_t arc{AX, AY, AWidth, AHeight, 0, kFullCircle};
    xcb_poly_arc(FConnection, FWindow, FGc, 1, &arc);
    Flush();
}

void TXcbwin::FillEllipse(int16_t AX, int16_t AY, uint16_t AWidth, uint16_t AHeight) {
    const xcb_arc_t arc{AX, AY, AWidth, AHeight, 0, kFullCircle};
    xcb_poly_fill_arc(FConnection, FWindow, FGc, 1, &arc);
    Flush();
}

void TXcbwin::DrawText(int16_t AX, int16_t AY, std::string_view AText) {
    // Kept in 32 bits so that advancing past 32767 is seen instead of wrapping.
    int32_t x = AX;
    std::string_view rest = AText;
    for (;;) {
        // For example, 600 bytes go out as pieces of 255, 255 and 90, and each piece is measured
        // before the next is placed.
        const std::string_view piece = rest.substr(0, kMaxImageTextBytes);
        rest.remove_prefix(piece.size());
        // ImageText8 also fills each glyph's box with the context's background, which is white
        // here.
        xcb_image_text_8(FConnection, static_cast<uint8_t>(piece.size()), FWindow, FGc,
                         static_cast<int16_t>(x), AY, piece.data());
        if (rest.empty())
            break;
        // The next piece starts where this one's glyphs end; past the last
        // coordinate a request can name, nothing more would be visible.
        x += TextWidth(piece);
        if (x > INT16_MAX)
            break;
    }
    Flush();
}

int32_t TXcbwin::TextWidth(std::string_view AText) {
    std::vector<xcb_char2b_t> characters;
    characters.reserve(AText.size());
    // Each byte becomes a two-byte character with a zero high byte, the form the extents query
    // takes.
    for (const char byte : AText)
        characters.push_back({0, static_cast<uint8_t>(byte)});
    // The graphics context stands for its font, the server's default one.
    const xcb_query_text_extents_cookie_t cookie = xcb_query_text_extents(
        FConnection, FGc, static_cast<uint32_t>(characters.size()), characters.data());
    xcb_generic_error_t* error = nullptr;
    c_owned<xcb_query_text_extents_reply_t> extents(
        xcb_query_text_extents_reply(FConnection, cookie, &error));
    c_owned<xcb_generic_error_t> refusal(error);
    // Without a measure the rest cannot be placed; it is left out.
    return extents ? extents->overall_width : INT16_MAX + 1;
}

void TXcbwin::Flush() {
    write_line("Flushing the connection...");
    // xcb_flush returns a positive value on success and 0 or less once the connection has failed.
    if (xcb_flush(FConnection) <= 0)
        write_line("Error: Failed to flush the connection");
}

void TXcbwin::Run() {
    // Drawing that is still queued is pushed out before waiting.
    Flush();
    for (;;) {
        c_owned<xcb_generic_event_t> event(xcb_wait_for_event(FConnection));
        // A null event means the connection broke.
        if (!event || event_code(*event) == XCB_KEY_PRESS)
            return;
        HandleEvent(*event);
    }
}

void TXcbwin::ProcessPendingEvent() {
    // Returns at once, with nothing, when no event is queued.
    c_owned<xcb_generic_event_t> event(xcb_poll_for_event(FConnection));
    if (event)
        HandleEvent(*event);
}

// Nothing is redrawn: an exposure only pushes out what is still queued.
void TXcbwin::HandleEvent(const xcb_generic_event_t& AEvent) {
    if (event_code(AEvent) == XCB_EXPOSE)
        Flush();
}
