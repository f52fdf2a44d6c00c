#include "utf8_text.h"

#include <algorithm>
#include <cstddef>

#include "utf8_blocks.h"
#include "utf8_tables.h"

// The conversions run in three tiers, fastest first, and each leaves to the
// next whatever it is not sure of:
//  - stretches of plain ASCII, widened or narrowed in one go;
//  - on processors with AVX-512, blocks of well-formed UTF-8 (64 bytes) or
//    of code points (16), decoded or encoded lane by lane;
//  - one code point at a time by the decoding and encoding tables, which
//    alone decide every malformed, cut, overlong or zero byte. Where a
//    block fails, they take at least the whole block before blocks are
//    tried again.

namespace utf8 {

namespace {

// Walks a text in two kinds of steps: stretches of plain ASCII, which the
// caller widens straight into its storage, and the code points of anything
// else, which pass through a small buffer that stays in the cache.
class TextDecoder {
public:
    explicit TextDecoder(const std::string& text)
        : FNext(reinterpret_cast<const Byte*>(text.data())), FEnd(FNext + text.size()),
          FWide(has_wide_blocks()), FBlockBytes(FWide ? kWideBlock : kBlock),
          FTablesStretch(FBlockBytes) {}

    bool Finished() const { return FNext == FEnd; }

    // Appends the stretch of plain ASCII that begins here, as far as it
    // goes in whole blocks within the next `bytes` bytes.
    void AppendPlainAscii(std::vector<uint32_t>& data, std::size_t bytes) {
        const Byte* first = FNext;
        const Byte* last = FNext + std::min(bytes, static_cast<std::size_t>(FEnd - FNext));
        if (FWide) {
            FNext = plain_ascii_stretch_end_wide(FNext, last);
            append_bytes_wide(data, first, FNext);
        } else {
            FNext = plain_ascii_stretch_end(FNext, last);
            data.insert(data.end(), first, FNext);
        }
    }

    // Decodes until `out` holds `capacity` code points, the text ends or
    // a stretch of plain ASCII begins, and returns how many code points it
    // wrote. A step writes at most kWideBlock code points, so `capacity`
    // must exceed kWideBlock.
    std::size_t DecodeInto(uint32_t* out, std::size_t capacity) {
        std::size_t count = 0;
        while (FNext != FEnd && count + kWideBlock <= capacity) {
            if (FEnd - FNext >= static_cast<std::ptrdiff_t>(kBlock) && is_plain_ascii_block(FNext)) {
                FTablesStretch = FBlockBytes;
                break;
            }
            if (FWide) {
                const BlockResult blocks = decode_wide_blocks(FNext, FEnd, out + count, capacity - count);
                count += blocks.code_points;
                FNext += blocks.bytes;
                if (blocks.bytes != 0) {
                    FTablesStretch = FBlockBytes;
                    continue;
                }
            }
            // The block here holds something only the tables decide. Tried
            // again at each of its code points it would fail as often, and
            // cost more than the tables themselves: leave it all to them,
            // and when the blocks go on failing, longer and longer stretches.
            count += DecodeByTables(std::min(FTablesStretch, capacity - count), out + count);
            FTablesStretch = std::min(2 * FTablesStretch, kLongestTablesStretch);
        }
        return count;
    }

private:
    // Decodes by the tables the code points that begin in the next `bytes`
    // bytes (one code point for each byte at most) and returns how many
    // it wrote; a zero byte or an overlong form ends the text.
    std::size_t DecodeByTables(std::size_t bytes, uint32_t* out) {
        const Byte* stop = FNext + std::min(bytes, static_cast<std::size_t>(FEnd - FNext));
        std::size_t count = 0;
        while (FNext < stop) {
            // The first row of the tables, without the call: between the
            // faults of a text, ASCII is the commonest byte.
            if (*FNext >= 0x01 && *FNext <= 0x7F) {
                out[count++] = *FNext++;
                continue;
            }
            const Decoded decoded = *FNext == 0 ? Decoded{0, 0} : decode_one(FNext, FEnd);
            if (decoded.value == 0) {
                // A zero byte or an overlong form: nothing after it is read.
                FNext = FEnd;
                break;
            }
            out[count++] = decoded.value;
            FNext += decoded.length;
        }
        return count;
    }

    // Text dense with faults fails block after block: each failure costs
    // about what the tables take for a quarter of the block. Doubling the
    // stretch up to this bound makes that cost small, while clean text
    // after the faults loses at most this many bytes to the slower tables.
    static constexpr std::size_t kLongestTablesStretch = 16 * kWideBlock;

    const Byte* FNext;
    const Byte* FEnd;
    bool FWide;
    // The length of the blocks tried: the least the tables take when one
    // of them fails.
    std::size_t FBlockBytes;
    // Bytes that the tables take after the next block that fails.
    std::size_t FTablesStretch;
};

// Walks code points and writes their UTF-8 form, a chunk at a time.
class TextEncoder {
public:
    explicit TextEncoder(const std::vector<uint32_t>& code_points)
        : FNext(code_points.data()), FEnd(FNext + code_points.size()), FWide(has_wide_blocks()) {}

    bool Finished() const { return FNext == FEnd; }

    // Encodes at most `count` code points into `out`, which has room for
    // four bytes each, and returns the number of bytes written.
    std::size_t EncodeInto(char* out, std::size_t count) {
        const uint32_t* stop = FNext + std::min(count, static_cast<std::size_t>(FEnd - FNext));
        char* next = out;
        while (FNext != stop) {
            const BlockResult blocks =
                FWide ? encode_wide_blocks(FNext, stop, next) : narrow_ascii_blocks(FNext, stop, next);
            FNext += blocks.code_points;
            next += blocks.bytes;
            if (FNext != stop)
                next = encode_one(*FNext++, next);
        }
        return static_cast<std::size_t>(next - out);
    }

private:
    const uint32_t* FNext;
    const uint32_t* FEnd;
    bool FWide;
};

// Code points per chunk: 4 KiB of them, or up to 4 KiB of UTF-8, stay in
// the first-level cache.
constexpr std::size_t kChunk = 1024;

}  // namespace

bool decode(const std::string& text, std::vector<uint32_t>& out, std::size_t most) {
    // A step passes `most` by a block of ASCII or a chunk at the very
    // worst: the decoding stops there, and never needs more room than this.
    // Every code point takes at least one byte, so a text shorter than
    // that needs no more room than its length.
    out.reserve(std::min(out.size() + text.size(), most + kBlock + kChunk));
    uint32_t chunk[kChunk];
    TextDecoder decoder(text);
    while (!decoder.Finished() && out.size() <= most) {
        decoder.AppendPlainAscii(out, most - out.size() + kBlock);
        const std::size_t count = decoder.DecodeInto(chunk, kChunk);
        out.insert(out.end(), chunk, chunk + count);
    }
    return out.size() <= most;
}

std::string encode(const std::vector<uint32_t>& code_points) {
    std::string out;
    // Exact for ASCII; other text grows the string as it goes.
    out.reserve(code_points.size());
    char chunk[4 * kChunk];
    TextEncoder encoder(code_points);
    while (!encoder.Finished())
        out.append(chunk, encoder.EncodeInto(chunk, kChunk));
    return out;
}

}  // namespace utf8
