/*
 * Holds a width-by-height grid of 32-bit pixels stored row by row, rejects sizes and coordinates
 * that do not fit by throwing, and lets a test compare two grids or count one colour.
 */
#include <stdexcept>

#include "png_writer.h"
#include "x_client.h"

namespace bench {

Image::Image(int width, int height, std::vector<uint32_t> pixels)
    : FWidth(width), FHeight(height), FPixels(std::move(pixels)) {
    // The product is taken in size_t, so a 640x480 image needs exactly 307200 pixels.
    if (FPixels.size() != static_cast<size_t>(width) * height)
        throw std::invalid_argument("Image: the pixels do not match the size");
}

uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        throw std::out_of_range("Image: pixel (" + std::to_string(x) + "," + std::to_string(y) +
                                ") outside " + std::to_string(FWidth) + "x" +
                                std::to_string(FHeight));
    // Rows follow each other: in a 4-wide image, pixel (2,1) is element 1*4+2 = 6.
    return FPixels[static_cast<size_t>(y) * FWidth + x];
}

int Image::differences(const Image& other) const {
    if (other.FWidth != FWidth || other.FHeight != FHeight)
        throw std::invalid_argument("Image: compared regions differ in size");
    int count = 0;
    // Values are compared exactly, with no tolerance.
    for (size_t i = 0; i < FPixels.size(); ++i)
        count += FPixels[i] != other.FPixels[i];
    return count;
}

int Image::count(uint32_t colour) const {
    int count = 0;
    // Only exact matches of the whole 32-bit value count.
    for (uint32_t pixel : FPixels)
        count += pixel == colour;
    return count;
}

void Image::save_png(const std::string& path) const {
    pixels::write_png(path, FWidth, FHeight, FPixels);
}

}  // namespace bench
