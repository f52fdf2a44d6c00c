// The size of a label in a server font, asked of the server.
#include <cstdlib>
#include <cstring>

#include "board.h"
#include "c_owned.h"
#include "output.h"

namespace tileboard {

namespace {

// Without extents (no reply, or no memory for the request) the label is
// sized by the nominal cell of "7x13": 7 pixels a character, ascent 11,
// descent 2, so the button still shows its whole label.
constexpr int32_t CELL_WIDTH = 7;
constexpr int32_t CELL_ASCENT = 11;
constexpr int32_t CELL_DESCENT = 2;

void nominal_extents(int length, int32_t& width, int32_t& height, int32_t& ascent) {
    width = CELL_WIDTH * length;
    height = CELL_ASCENT + CELL_DESCENT;
    ascent = CELL_ASCENT;
}

}  // namespace

xcb_char2b_t* build_chars(const char* text, int length) {
    auto* chars = static_cast<xcb_char2b_t*>(std::malloc(sizeof(xcb_char2b_t) * length));
    if (chars == nullptr)
        return nullptr;
    for (int i = 0; i < length; ++i)
        chars[i] = {0, static_cast<uint8_t>(text[i])};
    return chars;
}

void measure_string(const char* text, uint32_t font, int32_t& width, int32_t& height,
                    int32_t& ascent) {
    const int length = static_cast<int>(std::strlen(text));
    c_owned<xcb_char2b_t> chars(build_chars(text, length));
    c_owned<xcb_query_text_extents_reply_t> reply;
    if (chars)
        reply.reset(xcb_query_text_extents_reply(
            c, xcb_query_text_extents(c, font, static_cast<uint32_t>(length), chars.get()),
            nullptr));
    if (!reply) {
        write_line("STRING ERROR");
        nominal_extents(length, width, height, ascent);
        return;
    }
    width = reply->overall_width;
    height = int32_t{reply->font_ascent} + int32_t{reply->font_descent};
    ascent = reply->font_ascent;
}

}  // namespace tileboard
