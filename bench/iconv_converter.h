#pragma once

#include <cstddef>
#include <iconv.h>

// One glibc iconv conversion descriptor, reset before every call so that
// each conversion starts from the initial shift state.
class TIconvConverter {
public:
    TIconvConverter(const char* ATo, const char* AFrom);
    ~TIconvConverter();
    TIconvConverter(const TIconvConverter&) = delete;
    TIconvConverter& operator=(const TIconvConverter&) = delete;

    // Converts all of the input into `AOutput` and returns the number of
    // bytes written. Throws std::runtime_error when iconv refuses the input
    // or the output does not fit. A target named with "//IGNORE" skips
    // what it cannot read instead of refusing it.
    std::size_t Convert(const char* AInput, std::size_t AInputBytes,
                        char* AOutput, std::size_t AOutputCapacity);

private:
    iconv_t FDescriptor;
};

// The UCS-4 encoding in this machine's byte order, so that iconv's output
// is laid out like an array of uint32_t, as string4 holds its code points.
const char* native_ucs4_name();
