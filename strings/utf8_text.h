#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole texts between UTF-8 and code points, with the results of the
// tables in utf8_tables.h and the speed of the blocks in utf8_blocks.h.
namespace utf8 {

// Appends the code points of `text` to `out`, up to the end of the text, a
// zero byte or an overlong form. Returns false when that would make `out`
// hold more than `most` code points: `out` then holds some of them, and
// never many more than `most`.
bool decode(const std::string& text, std::vector<uint32_t>& out, std::size_t most);

// The UTF-8 form of the code points; those above U+10FFFF are skipped.
std::string encode(const std::vector<uint32_t>& code_points);

}  // namespace utf8
