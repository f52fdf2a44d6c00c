#include "string4unit.h"

#include <algorithm>
#include <cstring>

#include "exceptions.h"

namespace {

bool is_continuation(const std::string& s, std::size_t position) {
    return position < s.size() && (static_cast<unsigned char>(s[position]) & 0xC0) == 0x80;
}

struct Decoded {
    uint32_t value;
    std::size_t length;
};

uint32_t byte_at(const std::string& s, std::size_t position) {
    return static_cast<unsigned char>(s[position]);
}

// A multi-byte form whose continuation bytes are all present, or the lead
// byte standing for itself when the sequence is cut short. An overlong
// form decodes to 0, which ends the decoding.
Decoded decode_sequence(const std::string& s, std::size_t at, std::size_t length,
                        uint32_t lead_mask, uint32_t minimum) {
    for (std::size_t k = 1; k < length; ++k)
        if (!is_continuation(s, at + k))
            return {byte_at(s, at), 1};
    uint32_t value = byte_at(s, at) & lead_mask;
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (byte_at(s, at + k) & 0x3F);
    return {value < minimum ? 0 : value, length};
}

Decoded decode_one(const std::string& s, std::size_t at) {
    uint32_t b0 = byte_at(s, at);
    if (b0 >= 0xC0 && b0 <= 0xDF)
        return decode_sequence(s, at, 2, 0x1F, 0x80);
    if (b0 >= 0xE0 && b0 <= 0xEF)
        return decode_sequence(s, at, 3, 0x0F, 0x800);
    if (b0 >= 0xF0 && b0 <= 0xF7)
        return decode_sequence(s, at, 4, 0x07, 0x10000);
    // ASCII, stray continuation bytes and 0xF8..0xFF stand for themselves.
    return {b0, 1};
}

void append_utf8(std::string& out, uint32_t v) {
    if (v <= 0x7F) {
        out.push_back(static_cast<char>(v));
    } else if (v <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (v >> 6)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (v >> 12)));
        out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (v >> 18)));
        out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    }
    // Above U+10FFFF UTF-8 has no form: the code point is skipped.
}

}  // namespace

void string4::FromUTF8(const std::string& S) {
    FData.clear();
    FData.reserve(S.size());
    std::size_t position = 0;
    while (position < S.size()) {
        // Runs of plain ASCII are by far the common case: copy them
        // without going through the table.
        std::size_t run = position;
        while (run < S.size() && static_cast<unsigned char>(S[run]) - 1u < 0x7Fu)
            ++run;
        for (; position < run; ++position)
            FData.push_back(static_cast<unsigned char>(S[position]));
        if (position == S.size() || S[position] == '\0')
            break;
        Decoded decoded = decode_one(S, position);
        if (decoded.value == 0)
            break;
        FData.push_back(decoded.value);
        position += decoded.length;
    }
}

std::string string4::ToUTF8() const {
    std::string out;
    out.reserve(FData.size());
    for (uint32_t v : FData)
        append_utf8(out, v);
    return out;
}

int32_t string4::GetLength() const {
    return static_cast<int32_t>(FData.size());
}

void string4::CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= GetLength())
        throw Exception("Index out of bounds");
}

uint32_t string4::GetChar(int32_t Index) const {
    CheckIndex(Index);
    return FData[static_cast<std::size_t>(Index)];
}

void string4::SetChar(int32_t Index, uint32_t Value) {
    CheckIndex(Index);
    FData[static_cast<std::size_t>(Index)] = Value;
}

string4* string4::Concat(const string4& S) const {
    auto* result = new string4;
    const int32_t own = GetLength();
    const int32_t other = S.GetLength();
    result->FData.resize(static_cast<std::size_t>(own) + static_cast<std::size_t>(other));
    // Copy from sizes taken beforehand, so S may be this very object.
    std::copy_n(FData.begin(), own, result->FData.begin());
    std::copy_n(S.FData.begin(), other, result->FData.begin() + own);
    return result;
}

bool string4::IsRTL() const {
    return std::any_of(FData.begin(), FData.end(),
                       [](uint32_t v) { return v >= 0x0590 && v <= 0x08FF; });
}

void string4::Reverse() {
    std::reverse(FData.begin(), FData.end());
}

void string4::Clear() {
    FData.clear();
}

void string4::Reserve(int32_t Capacity) {
    if (Capacity > GetLength())
        FData.resize(static_cast<std::size_t>(Capacity), 0);
}
