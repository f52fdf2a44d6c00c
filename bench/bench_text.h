#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sample_text.h"

// One text in both of its forms, the inputs of the two directions of
// conversion.
struct TBenchText {
    std::string label;                 // "cyrillic/64KiB"
    std::string utf8;
    std::vector<uint32_t> code_points; // as iconv decodes the UTF-8, or the
                                       // tables where iconv refuses it
    bool well_formed;
};

TBenchText make_bench_text(TTextKind AKind, std::size_t ABytes);

// Comparing speeds only means something when both sides do the same work:
// string4 and iconv must agree on the code points and on the way back. On
// faulty text iconv skips what it cannot read, so there string4 must agree
// with the tables instead. Returns an empty string when they do, else what
// differs.
std::string disagreement(const TBenchText& AText);
