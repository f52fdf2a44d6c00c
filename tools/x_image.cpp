/*
 * Reads a rectangle of an X drawable back as 0xRRGGBB values. read_rgb sends GetImage in ZPixmap
 * form, then looks up two things in the connection's setup. The visual gives the channel masks,
 * and the root visual is used when the reply names none. The pixmap format gives the pixel size
 * and the row padding. Each pixel's bytes are joined in the server's image byte order, and each
 * channel is scaled to 8 bits. The two-argument read_rgb asks GetGeometry for the size and reads
 * the whole drawable.
 */
#include "x_image.h"

#include <cstdlib>
#include <stdexcept>

#include "c_owned.h"

namespace pixels {

namespace {

struct ChannelMasks {
    uint32_t red, green, blue;
};

// Walks every visual of every depth on every screen; nullptr when no visual has the id.
const xcb_visualtype_t* find_visual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id)
                    return visuals.data;
    return nullptr;
}

// A pixmap has no visual of its own: it is read like the root window.
ChannelMasks masks_for(const xcb_setup_t* setup, xcb_visualid_t visual_id) {
    // The reply's visual is XCB_NONE for a pixmap, so the first screen's root visual is used.
    if (visual_id == XCB_NONE)
        visual_id = xcb_setup_roots_iterator(setup).data->root_visual;
    const xcb_visualtype_t* visual = find_visual(setup, visual_id);
    if (!visual || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                    visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
        throw std::runtime_error("GetImage: only TrueColor visuals are read back");
    return {visual->red_mask, visual->green_mask, visual->blue_mask};
}

// Throws instead of returning null, so the caller uses the result directly.
const xcb_format_t* format_for(const xcb_setup_t* setup, uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data;
    throw std::runtime_error("GetImage: no pixmap format for the depth");
}

// The mask's bits, moved down and widened or narrowed to 8 bits.
uint32_t channel(uint32_t value, uint32_t mask) {
    if (mask == 0)
        return 0;
    // For a 5-bit mask 0xF800, shift is 11 and bits 5, so a value of 0xFFFF gives level 31 and 31
    // * 255 / 31 = 255; a 10-bit mask instead keeps its top 8 bits by shifting down 2.
    int shift = __builtin_ctz(mask);
    int bits = __builtin_popcount(mask);
    uint32_t level = (value & mask) >> shift;
    return bits >= 8 ? level >> (bits - 8) : (level * 255) / ((1u << bits) - 1);
}

// The bytes 11 22 33 44 give 0x11223344 when most significant first and 0x44332211 otherwise.
uint32_t raw_pixel(const uint8_t* at, int bytes, bool most_significant_first) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        int index = most_significant_first ? i : bytes - 1 - i;
        value = (value << 8) | at[index];
    }
    return value;
}

}  // namespace

RgbImage read_rgb(xcb_connection_t* connection, xcb_drawable_t drawable, int x, int y,
                  int width, int height) {
    xcb_generic_error_t* error = nullptr;
    c_owned<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                          static_cast<int16_t>(x), static_cast<int16_t>(y),
                                          static_cast<uint16_t>(width),
                                          static_cast<uint16_t>(height), ~0u),
                            &error));
    if (!reply) {
        // error is null when no X error was returned, reported as code 0; the error is freed
        // before throwing.
        int code = error ? error->error_code : 0;
        std::free(error);
        throw std::runtime_error("GetImage failed with X error " + std::to_string(code));
    }

    const xcb_setup_t* setup = xcb_get_setup(connection);
    ChannelMasks masks = masks_for(setup, reply->visual);
    const xcb_format_t* format = format_for(setup, reply->depth);
    int bytes_per_pixel = format->bits_per_pixel / 8;
    // Formats below 2 bytes per pixel or not a whole number of bytes are refused, as raw_pixel
    // reads whole bytes.
    if (bytes_per_pixel < 2 || format->bits_per_pixel % 8 != 0)
        throw std::runtime_error("GetImage: unsupported pixel size");
    size_t pad = format->scanline_pad;
    // Rows are padded to scanline_pad bits: 3 pixels at 24 bits with a 32-bit pad give ceil(72 /
    // 32) * 32 / 8 = 12 bytes.
    size_t stride = ((static_cast<size_t>(width) * format->bits_per_pixel + pad - 1) / pad) * pad / 8;
    // Checking the length first keeps the loop below inside the reply's data.
    if (static_cast<size_t>(xcb_get_image_data_length(reply.get())) < stride * height)
        throw std::runtime_error("GetImage: short reply");

    bool msb_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    const uint8_t* data = xcb_get_image_data(reply.get());
    RgbImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            uint32_t value =
                raw_pixel(data + row * stride + column * bytes_per_pixel, bytes_per_pixel, msb_first);
            image.pixels[static_cast<size_t>(row) * width + column] =
                channel(value, masks.red) << 16 | channel(value, masks.green) << 8 |
                channel(value, masks.blue);
        }
    return image;
}

RgbImage read_rgb(xcb_connection_t* connection, xcb_drawable_t drawable) {
    c_owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, drawable), nullptr));
    // With nullptr passed, any error is not collected; a missing drawable shows only as a null
    // reply.
    if (!geometry)
        throw std::runtime_error("GetGeometry failed: no such drawable");
    return read_rgb(connection, drawable, 0, 0, geometry->width, geometry->height);
}

}  // namespace pixels
