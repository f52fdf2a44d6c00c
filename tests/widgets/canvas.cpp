/*
 * Builds a grey-filled pixmap and a red-on-blue gc on the drawing connection, then syncs so the
 * reader connection can use both. read goes through the other connection, so drawing must be
 * flushed before it shows. foreground and background each draw a probe into the bottom-right
 * corner, flush, and read one pixel back.
 */
#include "canvas.h"

Canvas::Canvas(const bench::XServer& server, int width, int height)
    : FReader(server), FDrawer(server), FWidth(width), FHeight(height) {
    xcb_connection_t* c = FDrawer.connection();
    xcb_screen_t* screen = FDrawer.screen();
    FPixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, FPixmap, screen->root, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height));

    const xcb_gcontext_t painter = xcb_generate_id(c);
    const uint32_t grey[] = {kGrey};
    xcb_create_gc(c, painter, FPixmap, XCB_GC_FOREGROUND, grey);
    const xcb_rectangle_t all{0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    xcb_poly_fill_rectangle(c, FPixmap, painter, 1, &all);
    // The temporary fill gc is freed at once; the grey stays in the pixmap.
    xcb_free_gc(c, painter);

    FGc = xcb_generate_id(c);
    // GraphicsExposures off: copies with this gc send no GraphicsExpose or NoExpose events to the
    // drawing connection.
    const uint32_t values[] = {kRed, kBlue, 0};
    xcb_create_gc(c, FGc, FPixmap,
                  XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // Syncing makes the pixmap and gc exist on the server before the reader connection touches the
    // pixmap.
    FDrawer.sync();
}

bench::Image Canvas::read(int x, int y, int width, int height) {
    return FReader.get_image(FPixmap, x, y, width, height);
}

void Canvas::flush() {
    FDrawer.sync();
}

uint32_t Canvas::foreground() {
    const xcb_rectangle_t dot{static_cast<int16_t>(FWidth - 1),
                              static_cast<int16_t>(FHeight - 1), 1, 1};
    xcb_poly_fill_rectangle(connection(), FPixmap, FGc, 1, &dot);
    flush();
    return read(FWidth - 1, FHeight - 1, 1, 1).pixel(0, 0);
}

uint32_t Canvas::background() {
    // A space draws no glyph pixels: ImageText8 leaves its box in the
    // background colour.
    xcb_image_text_8(connection(), 1, FPixmap, FGc, static_cast<int16_t>(FWidth - 20),
                     static_cast<int16_t>(FHeight - 6), " ");
    flush();
    // For a 100 x 50 canvas the space starts at x 80 with baseline 44, and the pixel read is (82,
    // 42): 2 right of the start and 2 above the baseline, within the box ImageText8 fills.
    return read(FWidth - 18, FHeight - 8, 1, 1).pixel(0, 0);
}
