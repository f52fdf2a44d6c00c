/*
 * Turns a UTF-8 string into code points one at a time with utf8::decode_one, stopping at the end,
 * a NUL byte or a decoded 0.
 */
#include "tables_decoder.h"

#include "utf8_tables.h"

void decode_by_tables(const std::string& AUtf8, std::vector<uint32_t>& ACodePoints) {
    ACodePoints.clear();
    ACodePoints.reserve(AUtf8.size());
    const auto* next = reinterpret_cast<const utf8::Byte*>(AUtf8.data());
    const auto* end = next + AUtf8.size();
    while (next != end && *next != 0) {
        const utf8::Decoded decoded = utf8::decode_one(next, end);
        // A decoded 0 ends the output just as a raw NUL byte does.
        if (decoded.value == 0)
            break;
        ACodePoints.push_back(decoded.value);
        next += decoded.length;
    }
}
