#pragma once

#include <cstdint>
#include <vector>

#include "string4unit.h"

// The code points of a string, read back one by one through its accessors.
inline std::vector<uint32_t> code_points_of(const string4& s) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < s.GetLength(); ++i)
        out.push_back(s.GetChar(i));
    return out;
}
