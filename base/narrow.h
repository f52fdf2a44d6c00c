#pragma once

#include <cstdint>
#include <cstddef>

#include "exceptions.h"

// Checked narrowing for values that go into X protocol fields. A value
// that does not fit raises ERangeError instead of being silently wrapped.
namespace narrow {

inline int16_t to_int16(int64_t value) {
    if (value < INT16_MIN || value > INT16_MAX)
        throw ERangeError();
    return static_cast<int16_t>(value);
}

inline uint16_t to_uint16(int64_t value) {
    if (value < 0 || value > UINT16_MAX)
        throw ERangeError();
    return static_cast<uint16_t>(value);
}

// A PolyText8 text item carries its length in one byte, and 255 is
// reserved for a font switch, so a text holds at most 254 bytes.
constexpr std::size_t kMaxTextItemBytes = 254;

inline uint8_t to_text_length(std::size_t bytes) {
    if (bytes > kMaxTextItemBytes)
        throw ERangeError();
    return static_cast<uint8_t>(bytes);
}

}  // namespace narrow
