/*
 * Builds each benchmark text with its code points and checks that string4 and the references agree
 * on it before it is measured. make_bench_text takes the code points from iconv for well-formed
 * text and from the tables otherwise; disagreement decodes with string4, compares, then re-encodes
 * both ways.
 */
#include "bench_text.h"

#include "iconv_converter.h"
#include "string4unit.h"
#include "tables_decoder.h"

namespace {

// 1048576 bytes give "1MiB" and 65536 give "64KiB"; other sizes are cut down to whole KiB.
std::string size_label(std::size_t ABytes) {
    if (ABytes % (1024 * 1024) == 0)
        return std::to_string(ABytes / (1024 * 1024)) + "MiB";
    return std::to_string(ABytes / 1024) + "KiB";
}

std::vector<uint32_t> iconv_decode(const std::string& AUtf8) {
    TIconvConverter decoder(native_ucs4_name(), "UTF-8");
    // One uint32_t per input byte is room enough, as each code point takes at least one UTF-8
    // byte; the vector is then cut to what iconv wrote.
    std::vector<uint32_t> code_points(AUtf8.size());
    std::size_t written = decoder.Convert(AUtf8.data(), AUtf8.size(),
                                          reinterpret_cast<char*>(code_points.data()),
                                          code_points.size() * sizeof(uint32_t));
    code_points.resize(written / sizeof(uint32_t));
    return code_points;
}

std::string iconv_encode(const std::vector<uint32_t>& ACodePoints) {
    TIconvConverter encoder("UTF-8", native_ucs4_name());
    // Four bytes per code point is the longest UTF-8 sequence, so the output fits before it is cut
    // to size.
    std::string utf8(ACodePoints.size() * 4, '\0');
    std::size_t written = encoder.Convert(reinterpret_cast<const char*>(ACodePoints.data()),
                                          ACodePoints.size() * sizeof(uint32_t), utf8.data(),
                                          utf8.size());
    utf8.resize(written);
    return utf8;
}

std::vector<uint32_t> code_points_of(const string4& AString) {
    std::vector<uint32_t> code_points;
    for (int32_t i = 0; i < AString.GetLength(); ++i)
        code_points.push_back(AString.GetChar(i));
    return code_points;
}

}  // namespace

TBenchText make_bench_text(TTextKind AKind, std::size_t ABytes) {
    TBenchText text;
    text.label = std::string(text_kind_name(AKind)) + "/" + size_label(ABytes);
    text.utf8 = sample_text(AKind, ABytes);
    text.well_formed = is_well_formed(AKind);
    if (text.well_formed)
        text.code_points = iconv_decode(text.utf8);
    else
        decode_by_tables(text.utf8, text.code_points);
    return text;
}

std::string disagreement(const TBenchText& AText) {
    string4 decoded;
    decoded.FromUTF8(AText.utf8);
    if (code_points_of(decoded) != AText.code_points)
        return AText.label + ": string4 decodes to other code points than " +
               (AText.well_formed ? "iconv" : "the tables");
    // Faulty text stops here: its code points do not encode back to the same bytes.
    if (!AText.well_formed)
        return "";
    if (decoded.ToUTF8() != AText.utf8)
        return AText.label + ": string4 does not give back the UTF-8 it read";
    if (iconv_encode(AText.code_points) != AText.utf8)
        return AText.label + ": iconv does not give back the UTF-8 it read";
    return "";
}
