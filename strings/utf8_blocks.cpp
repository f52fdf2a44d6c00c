#include "utf8_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

// STRING4_NARROW_ONLY leaves the wide blocks out, so that the path of
// processors without AVX-512 can be tested on one that has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(STRING4_NARROW_ONLY)
#include <immintrin.h>
#define STRING4_WIDE_BLOCKS 1
#endif

namespace utf8 {

namespace {

// A byte 0x01..0x7F has its top bit clear both before and after one is
// subtracted from it; a zero byte sets it in the difference and any byte
// from 0x80 up has it already. A borrow only ever starts at a zero byte, so
// the test is exact for the whole word.
bool is_plain_ascii_word(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kTopBits = 0x8080808080808080;
    return ((word | (word - kOnes)) & kTopBits) == 0;
}

// Code points below 0x80 are their own UTF-8 byte, U+0000 included.
bool is_ascii_block(const uint32_t* code_points) {
    uint32_t all = 0;
    for (std::size_t k = 0; k < kBlock; ++k)
        all |= code_points[k];
    return all <= 0x7F;
}

}  // namespace

bool is_plain_ascii_block(const Byte* bytes) {
    uint64_t words[kBlock / sizeof(uint64_t)];
    std::memcpy(words, bytes, sizeof words);
    return std::all_of(std::begin(words), std::end(words), is_plain_ascii_word);
}

const Byte* plain_ascii_stretch_end(const Byte* from, const Byte* end) {
    while (end - from >= static_cast<std::ptrdiff_t>(kBlock) && is_plain_ascii_block(from))
        from += kBlock;
    return from;
}

BlockResult narrow_ascii_blocks(const uint32_t* v, const uint32_t* end, char* out) {
    const uint32_t* stretch_end = v;
    while (end - stretch_end >= static_cast<std::ptrdiff_t>(kBlock) && is_ascii_block(stretch_end))
        stretch_end += kBlock;
    std::copy(v, stretch_end, out);
    const std::size_t count = static_cast<std::size_t>(stretch_end - v);
    return {count, count};
}

#ifdef STRING4_WIDE_BLOCKS

#define STRING4_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2")))
#define STRING4_AVX512_HELPER STRING4_AVX512 __attribute__((always_inline)) inline

bool has_wide_blocks() {
    // A string may be decoded by a static constructor that runs before the
    // one that looks at the processor: look now.
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi2");
    }();
    return available;
}

// Sixteen 32-bit lanes, one byte or one code point each.
typedef uint32_t Lanes __attribute__((vector_size(64)));

STRING4_AVX512_HELPER Lanes byte_lanes(const Byte* at) {
    return reinterpret_cast<Lanes>(
        _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
}

STRING4_AVX512_HELPER uint32_t lanes_between(const Lanes& lanes, uint32_t low, uint32_t high) {
    const __m512i values = reinterpret_cast<__m512i>(lanes);
    return _mm512_cmpge_epu32_mask(values, _mm512_set1_epi32(static_cast<int>(low))) &
           _mm512_cmple_epu32_mask(values, _mm512_set1_epi32(static_cast<int>(high)));
}

STRING4_AVX512_HELPER Lanes select(uint32_t lanes, const Lanes& chosen, const Lanes& others) {
    return reinterpret_cast<Lanes>(_mm512_mask_mov_epi32(reinterpret_cast<__m512i>(others),
                                                         static_cast<__mmask16>(lanes),
                                                         reinterpret_cast<__m512i>(chosen)));
}

// A sequence that begins in the last bytes of a block may end in the three
// bytes after it.
constexpr std::size_t kWideBlockReach = kWideBlock + 3;

STRING4_AVX512_HELPER __m512i load_bytes(const Byte* at) {
    return _mm512_loadu_si512(at);
}

// Signed comparisons of every byte with `value`, one bit per byte. Seen as
// signed numbers the bytes fall in ranges by their kind: 0x80..0xBF are
// -128..-65, 0xC0..0xDF -64..-33, 0xE0..0xEF -32..-17, 0xF0..0xF7 -16..-9.
STRING4_AVX512_HELPER uint64_t bytes_above(__m512i bytes, int8_t value) {
    return _mm512_cmpgt_epi8_mask(bytes, _mm512_set1_epi8(value));
}

STRING4_AVX512_HELPER uint64_t bytes_below(__m512i bytes, int8_t value) {
    return _mm512_cmplt_epi8_mask(bytes, _mm512_set1_epi8(value));
}

STRING4_AVX512_HELPER uint64_t bytes_equal(__m512i bytes, int8_t value) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(value));
}

// What each byte of a block is, one bit per byte.
struct BlockKinds {
    uint64_t ascii, continuation, lead2, lead3, lead4, overlong;
    // Continuation bytes among the three bytes after the block.
    uint32_t continuation_after;

    STRING4_AVX512_HELPER explicit BlockKinds(const Byte* in) {
        const __m512i b0 = load_bytes(in);
        const __m512i b1 = load_bytes(in + 1);
        const uint64_t high = bytes_below(b0, 0);
        const uint64_t from_c0 = bytes_above(b0, -65) & high;
        const uint64_t from_e0 = bytes_above(b0, -33) & high;
        const uint64_t from_f0 = bytes_above(b0, -17) & high;
        const uint64_t from_f8 = bytes_above(b0, -9) & high;
        ascii = ~high & ~bytes_equal(b0, 0);
        continuation = high & ~from_c0;
        lead2 = from_c0 & ~from_e0;
        lead3 = from_e0 & ~from_f0;
        lead4 = from_f0 & ~from_f8;
        // The forms below the minimum of their length: C0 and C1 leads, E0
        // before 80..9F, F0 before 80..8F.
        overlong = (lead2 & bytes_below(b0, -62)) | (bytes_equal(b0, -32) & bytes_below(b1, -96)) |
                   (bytes_equal(b0, -16) & bytes_below(b1, -112));
        continuation_after = 0;
        for (std::size_t k = 0; k < kWideBlockReach - kWideBlock; ++k)
            continuation_after |= uint32_t{is_continuation_byte(in[kWideBlock + k])} << k;
    }
};

// Gathers the code points of the sequences that begin in the sixteen bytes
// at `in`, whose kinds are the low bits of the masks, and writes them to
// `out`. Returns their number.
STRING4_AVX512_HELPER std::size_t decode_lanes(const Byte* in, uint32_t lead2, uint32_t lead3,
                                               uint32_t lead4, uint32_t starts, uint32_t* out) {
    const Lanes b0 = byte_lanes(in);
    const Lanes b1 = byte_lanes(in + 1) & 0x3F;
    const Lanes b2 = byte_lanes(in + 2) & 0x3F;
    const Lanes b3 = byte_lanes(in + 3) & 0x3F;
    Lanes values = select(lead2, (b0 & 0x1F) << 6 | b1, b0);
    values = select(lead3, (b0 & 0x0F) << 12 | b1 << 6 | b2, values);
    values = select(lead4, (b0 & 0x07) << 18 | b1 << 12 | b2 << 6 | b3, values);

    const std::size_t count = std::popcount(starts);
    _mm512_mask_storeu_epi32(out, static_cast<__mmask16>((1u << count) - 1),
                             _mm512_maskz_compress_epi32(static_cast<__mmask16>(starts),
                                                         reinterpret_cast<__m512i>(values)));
    return count;
}

// Decodes the sequences that begin in the block at `in`, those that end in
// the three bytes after it included, and writes their code points to
// `out`. `carried` marks the bytes at the start of the block that end a
// sequence of the block before; `carry` gets those of the next block.
// Returns the number of code points, or -1 when the block holds anything
// but nonzero ASCII and complete, well-placed, not overlong sequences:
// those bytes are the table's to decide.
STRING4_AVX512_HELPER int decode_wide_block(const Byte* in, uint32_t* out, uint32_t carried,
                                            uint32_t& carry) {
    const BlockKinds kinds(in);
    const uint64_t leads = kinds.lead2 | kinds.lead3 | kinds.lead4;
    const uint64_t long_leads = kinds.lead3 | kinds.lead4;
    // The bytes that the leads and the sequence carried in claim as their
    // continuation bytes, in this block and after it.
    const uint64_t claimed = carried | (leads << 1) | (long_leads << 2) | (kinds.lead4 << 3);
    const uint32_t claimed_after =
        static_cast<uint32_t>((leads >> 63) | (long_leads >> 62) | (kinds.lead4 >> 61));
    if ((kinds.ascii | leads | kinds.continuation) != ~uint64_t{0} || claimed != kinds.continuation ||
        (claimed_after & ~kinds.continuation_after) != 0 || (kinds.overlong & leads) != 0)
        return -1;
    carry = claimed_after;

    const uint64_t starts = kinds.ascii | leads;
    std::size_t count = 0;
    for (std::size_t lane = 0; lane < kWideBlock; lane += kBlock) {
        auto part = [lane](uint64_t mask) { return static_cast<uint32_t>(mask >> lane) & 0xFFFF; };
        count += decode_lanes(in + lane, part(kinds.lead2), part(kinds.lead3), part(kinds.lead4),
                              part(starts), out + count);
    }
    return static_cast<int>(count);
}

// Decodes block after block while a block and the three bytes after it are
// left, `out` has room for a block, and the blocks are well-formed and not
// plain ASCII. Each block starts right after the one before, whatever it
// holds, so the processor can work on the next block while it finishes
// this one.
STRING4_AVX512 BlockResult decode_wide_blocks(const Byte* in, const Byte* end, uint32_t* out,
                                              std::size_t room) {
    BlockResult done{0, 0};
    uint32_t carried = 0;
    while (end - (in + done.bytes) >= static_cast<std::ptrdiff_t>(kWideBlockReach) &&
           room - done.code_points >= kWideBlock && (carried != 0 || !is_plain_ascii_block(in + done.bytes))) {
        uint32_t carry = 0;
        const int count = decode_wide_block(in + done.bytes, out + done.code_points, carried, carry);
        if (count < 0)
            break;
        done.bytes += kWideBlock;
        done.code_points += static_cast<std::size_t>(count);
        carried = carry;
    }
    // The end of the last sequence decoded belongs to it.
    done.bytes += std::bit_width(carried);
    return done;
}

// The UTF-8 form of one byte of a sequence, at its place in the lane.
STRING4_AVX512_HELPER Lanes continuation_byte(const Lanes& v, unsigned shift, unsigned place) {
    return ((v >> shift & 0x3F) | 0x80) << (8 * place);
}

// Encodes sixteen code points to `out` and returns the number of bytes.
// Each lane holds its sequence, first byte lowest, and the bytes that
// belong to the output are gathered by a compress; a lane above U+10FFFF
// gives none.
STRING4_AVX512_HELPER std::size_t encode_wide_block(const uint32_t* code_points, char* out) {
    Lanes v;
    std::memcpy(&v, code_points, sizeof v);
    const uint32_t one = lanes_between(v, 0, 0x7F);
    const uint32_t two = lanes_between(v, 0x80, 0x7FF);
    const uint32_t three = lanes_between(v, 0x800, 0xFFFF);
    const uint32_t four = lanes_between(v, 0x10000, 0x10FFFF);

    Lanes packed = select(two, (v >> 6 | 0xC0) | continuation_byte(v, 0, 1), v);
    packed = select(three, (v >> 12 | 0xE0) | continuation_byte(v, 6, 1) | continuation_byte(v, 0, 2),
                    packed);
    packed = select(four, (v >> 18 | 0xF0) | continuation_byte(v, 12, 1) | continuation_byte(v, 6, 2) |
                              continuation_byte(v, 0, 3),
                    packed);

    // The top bit of every byte that belongs to the output.
    const Lanes none = {};
    Lanes used = select(one, none + 0x80, none);
    used = select(two, none + 0x8080, used);
    used = select(three, none + 0x808080, used);
    used = select(four, none + 0x80808080, used);
    const __mmask64 kept = _mm512_movepi8_mask(reinterpret_cast<__m512i>(used));

    const std::size_t count = std::popcount(static_cast<uint64_t>(kept));
    const __mmask64 written = count == 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
    _mm512_mask_storeu_epi8(out, written,
                            _mm512_maskz_compress_epi8(kept, reinterpret_cast<__m512i>(packed)));
    return count;
}

// Encodes whole blocks of code points, as many as there are before `end`.
STRING4_AVX512 BlockResult encode_wide_blocks(const uint32_t* v, const uint32_t* end, char* out) {
    BlockResult done{0, 0};
    while (end - (v + done.code_points) >= static_cast<std::ptrdiff_t>(kBlock)) {
        const uint32_t* block = v + done.code_points;
        if (is_ascii_block(block)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done.bytes),
                             _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_loadu_si512(block)));
            done.bytes += kBlock;
        } else {
            done.bytes += encode_wide_block(block, out + done.bytes);
        }
        done.code_points += kBlock;
    }
    return done;
}

// Plain ASCII 0x01..0x7F is exactly the bytes that are above zero as
// signed values.
STRING4_AVX512 const Byte* plain_ascii_stretch_end_wide(const Byte* from, const Byte* end) {
    while (end - from >= static_cast<std::ptrdiff_t>(kWideBlock)) {
        const uint64_t plain = bytes_above(load_bytes(from), 0);
        if (plain != ~uint64_t{0})
            return from + std::countr_one(plain) / kBlock * kBlock;
        from += kWideBlock;
    }
    return plain_ascii_stretch_end(from, end);
}

// The same insertion as anywhere else, compiled here so that the widening
// copy inside it uses the wide registers.
STRING4_AVX512 void append_bytes_wide(std::vector<uint32_t>& data, const Byte* first,
                                      const Byte* last) {
    data.insert(data.end(), first, last);
}

#else

bool has_wide_blocks() {
    return false;
}

BlockResult decode_wide_blocks(const Byte*, const Byte*, uint32_t*, std::size_t) {
    return {0, 0};
}

BlockResult encode_wide_blocks(const uint32_t*, const uint32_t*, char*) {
    return {0, 0};
}

const Byte* plain_ascii_stretch_end_wide(const Byte* from, const Byte* end) {
    return plain_ascii_stretch_end(from, end);
}

void append_bytes_wide(std::vector<uint32_t>& data, const Byte* first, const Byte* last) {
    data.insert(data.end(), first, last);
}

#endif

}  // namespace utf8
