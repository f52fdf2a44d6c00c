#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace pixels {

// Pixels of a drawable as 0xRRGGBB values, row by row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Reads a region with GetImage (ZPixmap) and turns the server's pixel
// values into colours through the drawable's TrueColor visual (the root
// visual for pixmaps). Throws std::runtime_error when the server refuses
// or the visual is not TrueColor.
RgbImage read_rgb(xcb_connection_t* connection, xcb_drawable_t drawable, int x, int y,
                  int width, int height);
// The whole drawable.
RgbImage read_rgb(xcb_connection_t* connection, xcb_drawable_t drawable);

}  // namespace pixels
