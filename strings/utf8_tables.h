#pragma once

#include <cstddef>
#include <cstdint>

// UTF-8 one code point at a time, by the kit's decoding and encoding
// tables. These alone decide every malformed, cut, overlong or zero byte;
// the faster paths hand them whatever they are not sure of.
namespace utf8 {

using Byte = unsigned char;

inline bool is_continuation_byte(Byte b) {
    return (b & 0xC0) == 0x80;
}

struct Decoded {
    uint32_t value;
    std::size_t length;
};

// The code point at `at` and its length in bytes. Malformed bytes stand
// for themselves; an overlong form decodes to 0. Reads nothing at or past
// `end`.
Decoded decode_one(const Byte* at, const Byte* end);

// Writes the UTF-8 form of `v` at `out` (nothing above U+10FFFF) and
// returns the position after it.
char* encode_one(uint32_t v, char* out);

}  // namespace utf8
