#pragma once

#include <cstdint>
#include <xcb/xcb.h>

#include "bench.h"

// A pixmap that widgets draw into through a connection of their own, read
// back through the test's other connection.
class Canvas {
public:
    // Colours as pixel values of the 24-bit server.
    static constexpr uint32_t kGrey = 0x808080;    // the pixmap before drawing
    static constexpr uint32_t kRed = 0xFF0000;     // the gc's first foreground
    static constexpr uint32_t kBlue = 0x0000FF;    // the gc's background
    static constexpr uint32_t kWhite = 0xFFFFFF;
    static constexpr uint32_t kBlack = 0x000000;

    Canvas(const bench::XServer& server, int width, int height);

    xcb_connection_t* connection() const { return FDrawer.connection(); }
    xcb_screen_t* screen() const { return FDrawer.screen(); }
    xcb_pixmap_t pixmap() const { return FPixmap; }
    xcb_gcontext_t gc() const { return FGc; }
    bench::XClient& reader() { return FReader; }

    // What the server holds now; the drawing connection is not flushed.
    bench::Image read(int x, int y, int width, int height);
    // Sends what the drawing connection holds and waits until the server
    // has processed it.
    void flush();
    // Bytes that the drawing connection has handed to the server so far:
    // it grows only when something flushes.
    uint64_t written() const { return xcb_total_written(connection()); }

    // The gc's foreground and background, learnt by drawing with it in the
    // bottom-right corner (which the widgets under test leave alone).
    uint32_t foreground();
    uint32_t background();

private:
    bench::XClient FReader;
    bench::XClient FDrawer;
    int FWidth, FHeight;
    xcb_pixmap_t FPixmap = 0;
    xcb_gcontext_t FGc = 0;
};
