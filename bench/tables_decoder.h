#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The decoding tables alone, one code point at a time, with none of the
// block paths: the speed that string4's decoder must never fall below, and
// the code points it must give on text that iconv refuses.
void decode_by_tables(const std::string& AUtf8, std::vector<uint32_t>& ACodePoints);
