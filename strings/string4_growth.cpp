#include "string4_growth.h"

#include <utility>

#include "exceptions.h"
#include "utf8_text.h"

namespace string4_growth {

std::size_t joined_length(std::size_t first, std::size_t second, std::size_t most) {
    if (first > most || second > most - first)
        throw ERangeError();
    return first + second;
}

void replace_with_decoding(std::vector<uint32_t>& code_points, const std::string& text,
                           std::size_t most) {
    // Every code point takes at least one byte: a text no longer than the
    // limit always fits, and is decoded straight into the storage it
    // replaces.
    if (text.size() <= most) {
        code_points.clear();
        utf8::decode(text, code_points, most);
        return;
    }
    // A longer text may fit all the same, with characters of several bytes
    // or a zero byte that ends it early. Only its decoding tells: decode it
    // aside and keep it when it fits.
    std::vector<uint32_t> decoded;
    if (!utf8::decode(text, decoded, most))
        throw ERangeError();
    code_points = std::move(decoded);
}

}  // namespace string4_growth
