#include "utf8_tables.h"

namespace utf8 {

namespace {

bool is_continuation(const Byte* at, const Byte* end) {
    return at < end && is_continuation_byte(*at);
}

// A multi-byte form whose continuation bytes are all present, or the lead
// byte standing for itself when the sequence is cut short. An overlong
// form decodes to 0, which ends the decoding.
Decoded decode_sequence(const Byte* at, const Byte* end, std::size_t length,
                        uint32_t lead_mask, uint32_t minimum) {
    for (std::size_t k = 1; k < length; ++k)
        if (!is_continuation(at + k, end))
            return {at[0], 1};
    uint32_t value = at[0] & lead_mask;
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (at[k] & 0x3F);
    return {value < minimum ? 0 : value, length};
}

}  // namespace

Decoded decode_one(const Byte* at, const Byte* end) {
    const Byte b0 = at[0];
    if (b0 >= 0xC0 && b0 <= 0xDF)
        return decode_sequence(at, end, 2, 0x1F, 0x80);
    if (b0 >= 0xE0 && b0 <= 0xEF)
        return decode_sequence(at, end, 3, 0x0F, 0x800);
    if (b0 >= 0xF0 && b0 <= 0xF7)
        return decode_sequence(at, end, 4, 0x07, 0x10000);
    // ASCII, stray continuation bytes and 0xF8..0xFF stand for themselves.
    return {b0, 1};
}

char* encode_one(uint32_t v, char* out) {
    auto put = [&out](uint32_t byte) { *out++ = static_cast<char>(byte); };
    if (v <= 0x7F) {
        put(v);
    } else if (v <= 0x7FF) {
        put(0xC0 | (v >> 6));
        put(0x80 | (v & 0x3F));
    } else if (v <= 0xFFFF) {
        put(0xE0 | (v >> 12));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    } else if (v <= 0x10FFFF) {
        put(0xF0 | (v >> 18));
        put(0x80 | ((v >> 12) & 0x3F));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    }
    // Above U+10FFFF UTF-8 has no form: the code point is skipped.
    return out;
}

}  // namespace utf8
