#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixels {

// Writes 0xRRGGBB pixels, row by row, as an 8-bit RGB PNG file. Throws
// std::runtime_error when the file cannot be written.
void write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb);

}  // namespace pixels
