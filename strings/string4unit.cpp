/*
 * Implements string4 over a vector of code points: UTF-8 conversion goes through the utf8 helpers,
 * growth is checked by string4_growth so the length fits an int32_t, and indexed access passes
 * through CheckIndex.
 */
#include "string4unit.h"

#include <algorithm>
#include <memory>

#include "exceptions.h"
#include "string4_growth.h"
#include "utf8_text.h"

void string4::FromUTF8(const std::string& S) {
    string4_growth::replace_with_decoding(FData, S);
}

std::string string4::ToUTF8() const {
    return utf8::encode(FData);
}

int32_t string4::GetLength() const {
    // The cast cannot overflow, since FromUTF8 and Concat keep the size within INT32_MAX.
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
    const int32_t own = GetLength();
    const int32_t other = S.GetLength();
    auto result = std::make_unique<string4>();
    // joined_length raises ERangeError before the resize when the sum passes the limit, so the new
    // string is never allocated.
    result->FData.resize(
        string4_growth::joined_length(static_cast<std::size_t>(own), static_cast<std::size_t>(other)));
    // Copy from sizes taken beforehand, so S may be this very object.
    std::copy_n(FData.begin(), own, result->FData.begin());
    std::copy_n(S.FData.begin(), other, result->FData.begin() + own);
    // The unique_ptr frees the result if the resize throws; on success ownership passes to the
    // caller.
    return result.release();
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
    // E.g. length 3 with Capacity 5 appends two zero code points; Capacity 2 leaves it unchanged.
    if (Capacity > GetLength())
        FData.resize(static_cast<std::size_t>(Capacity), 0);
}
