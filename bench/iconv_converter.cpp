/*
 * Wraps a glibc iconv descriptor, opened once per converter, reset and run over a whole buffer on
 * each Convert, and closed by the destructor.
 */
#include "iconv_converter.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

TIconvConverter::TIconvConverter(const char* ATo, const char* AFrom)
    : FDescriptor(iconv_open(ATo, AFrom)) {
    // iconv_open reports failure with -1 cast to iconv_t, with errno naming the cause.
    if (FDescriptor == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv_open ") + AFrom + " to " + ATo + ": " +
                                 std::strerror(errno));
}

TIconvConverter::~TIconvConverter() {
    iconv_close(FDescriptor);
}

std::size_t TIconvConverter::Convert(const char* AInput, std::size_t AInputBytes,
                                     char* AOutput, std::size_t AOutputCapacity) {
    // Null arguments return the descriptor to its initial shift state.
    iconv(FDescriptor, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(AInput);
    char* out = AOutput;
    std::size_t in_left = AInputBytes;
    std::size_t out_left = AOutputCapacity;
    // Told to skip what it cannot convert, glibc's iconv still reports
    // EILSEQ once it has read everything: that is a success.
    if (iconv(FDescriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) &&
        !(errno == EILSEQ && in_left == 0))
        throw std::runtime_error(std::string("iconv: ") + std::strerror(errno));
    // Bytes written: a capacity of 400 with 100 left gives 300.
    return AOutputCapacity - out_left;
}

const char* native_ucs4_name() {
    return std::endian::native == std::endian::little ? "UCS-4LE" : "UCS-4BE";
}
