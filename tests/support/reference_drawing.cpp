/*
 * Renders a test's own drawing requests into an off-screen pixmap and reads the pixels back. The
 * constructor opens the optional font, creates the pixmap and a graphics context on it, paints the
 * pixmap in the background colour and only then switches the context to the foreground. Every
 * drawing method goes through that one context into that one pixmap. The destructor frees both,
 * closes the font and flushes.
 */
#include "reference_drawing.h"

#include <stdexcept>
#include <vector>

namespace bench {

ReferenceDrawing::ReferenceDrawing(XClient& client, int width, int height, uint32_t foreground,
                                   uint32_t background, const std::string& font)
    : FClient(client), FWidth(width), FHeight(height) {
    xcb_connection_t* connection = client.connection();
    if (!font.empty()) {
        FFont = xcb_generate_id(connection);
        // The checked request with xcb_request_check waits for the server's answer, so an unknown
        // font name throws here rather than failing later as an asynchronous error.
        XReply<xcb_generic_error_t> error(
            xcb_request_check(connection,
                              xcb_open_font_checked(connection, FFont,
                                                    static_cast<uint16_t>(font.size()), font.c_str())),
            &std::free);
        if (error) {
            FFont = 0;
            throw std::runtime_error("ReferenceDrawing: the font \"" + font + "\" does not open");
        }
    }
    FPixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, client.screen()->root_depth, FPixmap, client.root(),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    FGc = xcb_generate_id(connection);
    // Values in the order of their mask bits: font comes before
    // graphics exposures.
    uint32_t mask = XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES;
    // Foreground starts equal to the background so the fill below paints the whole pixmap in the
    // background colour; set_foreground then installs the real one.
    std::vector<uint32_t> values{background, background};
    if (FFont) {
        mask |= XCB_GC_FONT;
        values.push_back(FFont);
    }
    // Zero turns graphics exposures off for this context.
    values.push_back(0);
    xcb_create_gc(connection, FGc, FPixmap, mask, values.data());
    fill_rectangle(0, 0, width, height);
    set_foreground(foreground);
}

ReferenceDrawing::~ReferenceDrawing() {
    xcb_connection_t* connection = FClient.connection();
    xcb_free_gc(connection, FGc);
    xcb_free_pixmap(connection, FPixmap);
    if (FFont)
        xcb_close_font(connection, FFont);
    // No request here waits for a reply, so the flush sends the frees out of xcb's buffer.
    xcb_flush(connection);
}

void ReferenceDrawing::set_foreground(uint32_t pixel) {
    xcb_change_gc(FClient.connection(), FGc, XCB_GC_FOREGROUND, &pixel);
}

void ReferenceDrawing::poly_text_8(int x, int y, const std::string& bytes) {
    // In a PolyText8 item a length byte of 255 marks a font change, so text stops at 254 bytes;
    // "AB" becomes the bytes 2, 0, 'A', 'B'.
    if (bytes.size() > 254)
        throw std::invalid_argument("ReferenceDrawing: a text item holds at most 254 bytes");
    std::string item;
    item += static_cast<char>(bytes.size());
    item += '\0';
    item += bytes;
    xcb_poly_text_8(FClient.connection(), FPixmap, FGc, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint32_t>(item.size()),
                    reinterpret_cast<const uint8_t*>(item.data()));
}

void ReferenceDrawing::image_text_8(int x, int y, const std::string& bytes) {
    if (bytes.size() > 255)
        throw std::invalid_argument("ReferenceDrawing: ImageText8 holds at most 255 bytes");
    xcb_image_text_8(FClient.connection(), static_cast<uint8_t>(bytes.size()), FPixmap, FGc,
                     static_cast<int16_t>(x), static_cast<int16_t>(y), bytes.data());
}

void ReferenceDrawing::fill_rectangle(int x, int y, int width, int height) {
    xcb_rectangle_t rectangle{static_cast<int16_t>(x), static_cast<int16_t>(y),
                              static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    xcb_poly_fill_rectangle(FClient.connection(), FPixmap, FGc, 1, &rectangle);
}

void ReferenceDrawing::draw(
    const std::function<void(xcb_connection_t*, xcb_pixmap_t, xcb_gcontext_t)>& requests) {
    requests(FClient.connection(), FPixmap, FGc);
}

Image ReferenceDrawing::image() {
    return image(0, 0, FWidth, FHeight);
}

Image ReferenceDrawing::image(int x, int y, int width, int height) {
    return FClient.get_image(FPixmap, x, y, width, height);
}

}  // namespace bench
