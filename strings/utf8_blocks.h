#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utf8_tables.h"

// Whole blocks of text that need no table: stretches of plain ASCII, and on
// processors with AVX-512 blocks of well-formed UTF-8 or of code points.
// Each returns what it has done and leaves the rest to the tables.
namespace utf8 {

constexpr std::size_t kBlock = 16;
// Wide decoding looks at 64 bytes at a time: their kinds fit the bits of
// one mask register, and their code points are gathered a block at a time.
constexpr std::size_t kWideBlock = 64;

struct BlockResult {
    std::size_t bytes;
    std::size_t code_points;
};

// Sixteen bytes that are all 0x01..0x7F: each is a code point of its own,
// and none of them ends the text.
bool is_plain_ascii_block(const Byte* bytes);
// The end of the whole blocks of plain ASCII that begin at `from`.
const Byte* plain_ascii_stretch_end(const Byte* from, const Byte* end);
// Narrows the whole blocks of ASCII code points that begin at `v`.
BlockResult narrow_ascii_blocks(const uint32_t* v, const uint32_t* end, char* out);

// True when the processor runs the wide forms below; without it they do
// nothing (or the same as their plain forms).
bool has_wide_blocks();
// Decodes whole blocks of well-formed UTF-8 into `out`, which has room
// for `room` code points.
BlockResult decode_wide_blocks(const Byte* in, const Byte* end, uint32_t* out, std::size_t room);
// Encodes whole blocks of code points; `out` has room for four bytes each.
BlockResult encode_wide_blocks(const uint32_t* v, const uint32_t* end, char* out);
const Byte* plain_ascii_stretch_end_wide(const Byte* from, const Byte* end);
void append_bytes_wide(std::vector<uint32_t>& data, const Byte* first, const Byte* last);

}  // namespace utf8
