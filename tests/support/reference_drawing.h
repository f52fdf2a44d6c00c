#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <xcb/xcb.h>

#include "x_client.h"

namespace bench {

// Draws requests of the test's own into a pixmap of the screen's depth
// and reads the result back, so that a test compares a program's window
// with what the same requests draw instead of guessing glyph shapes.
class ReferenceDrawing {
public:
    // A pixmap of the given size filled with `background`, and a graphics
    // context with foreground `foreground`, background `background` and,
    // when `font` is not empty, that core font.
    ReferenceDrawing(XClient& client, int width, int height, uint32_t foreground,
                     uint32_t background, const std::string& font = "");
    ~ReferenceDrawing();

    xcb_pixmap_t pixmap() const { return FPixmap; }
    xcb_gcontext_t gc() const { return FGc; }
    void set_foreground(uint32_t pixel);

    // One PolyText8 item: length byte, delta 0, the bytes.
    void poly_text_8(int x, int y, const std::string& bytes);
    void image_text_8(int x, int y, const std::string& bytes);
    void fill_rectangle(int x, int y, int width, int height);
    // Anything else: called with the connection, the pixmap and the gc.
    void draw(const std::function<void(xcb_connection_t*, xcb_pixmap_t, xcb_gcontext_t)>& requests);

    Image image();
    Image image(int x, int y, int width, int height);

private:
    XClient& FClient;
    xcb_pixmap_t FPixmap = 0;
    xcb_gcontext_t FGc = 0;
    xcb_font_t FFont = 0;
    int FWidth, FHeight;
};

}  // namespace bench
