#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object.h"

// A growable string of 32-bit code points: length, indexing and reversal
// count code points, not UTF-8 bytes. Code points are stored as they come;
// nothing checks that they are Unicode scalar values.
class string4 : public TObject {
public:
    string4() = default;
    ~string4() override = default;

    // Replaces the content with the code points decoded from `S`. Decoding
    // stops at the end of `S`, at a zero byte, or at an overlong form;
    // malformed bytes become code points of their own byte value. Raises
    // ERangeError, and changes nothing, when the code points would be more
    // than a length can count (see string4_growth.h); Concat does the same.
    void FromUTF8(const std::string& S);
    // The UTF-8 form of every code point; values above U+10FFFF are skipped.
    std::string ToUTF8() const;

    int32_t GetLength() const;
    // Raise Exception("Index out of bounds") for an index outside 0..length-1.
    uint32_t GetChar(int32_t Index) const;
    void SetChar(int32_t Index, uint32_t Value);

    // A new string holding this one's code points followed by those of
    // `S`; the caller owns it. `S` may be this very object.
    string4* Concat(const string4& S) const;

    // True when some code point lies in U+0590..U+08FF.
    bool IsRTL() const;
    void Reverse();
    void Clear();
    // Grows the length to `Capacity` with U+0000 code points; never shrinks.
    void Reserve(int32_t Capacity);

private:
    void CheckIndex(int32_t Index) const;

    std::vector<uint32_t> FData;
};
