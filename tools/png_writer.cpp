/*
 * Writes a block of 0xRRGGBB pixels to a file as an 8-bit RGB PNG through libpng. write_png checks
 * the size, packs each pixel into three bytes, builds one row pointer per line, opens the file and
 * hands all of it to write_rows. write_rows sets up libpng, catches its failures through setjmp
 * and reports them as false. Any failure, from opening to the final flush, becomes a
 * std::runtime_error naming the path.
 */
#include "png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <png.h>
#include <stdexcept>

namespace pixels {

namespace {

// Lets unique_ptr close the file on every exit, the throw included.
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// A warning handler that does nothing, so warnings do not end the write; with a null error
// handler, libpng's default error handling jumps back to the setjmp below.
void png_warned(png_structp, png_const_charp) {}

// libpng reports failures by longjmp, so this part holds nothing that
// needs a destructor.
bool write_rows(FILE* file, int width, int height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_warned);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng jumps back from an error in any later call; the structs
    // are then destroyed and false returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb) {
    // Multiplying in size_t keeps width * height from overflowing int before the comparison.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height)
        throw std::runtime_error("PNG: the pixels do not match the size");

    std::vector<png_byte> bytes(rgb.size() * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // The top byte is dropped: 0x00123456 gives the bytes 0x12, 0x34, 0x56.
        bytes[i * 3 + 0] = static_cast<png_byte>(rgb[i] >> 16);
        bytes[i * 3 + 1] = static_cast<png_byte>(rgb[i] >> 8);
        bytes[i * 3 + 2] = static_cast<png_byte>(rgb[i]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        rows[row] = bytes.data() + static_cast<size_t>(row) * width * 3;

    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wb"));
    // The fflush check makes a failed write of still-buffered data count as a failure before the
    // file is closed.
    if (!file || !write_rows(file.get(), width, height, rows.data()) || fflush(file.get()) != 0)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace pixels
