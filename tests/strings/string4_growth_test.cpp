// A string4 never holds more code points than its 32-bit signed length can
// count. The checks take the limit as a parameter, so that texts of a few
// kilobytes try it in place of gigabytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "code_points_of.h"
#include "exceptions.h"
#include "string4_growth.h"
#include "string4unit.h"

namespace {

using CodePoints = std::vector<uint32_t>;
using namespace std::string_literals;

TEST(String4Growth, JoinedLengthStopsAtTheLargestLengthThatCounts) {
    constexpr std::size_t kMost = INT32_MAX;
    const std::vector<std::pair<std::size_t, std::size_t>> fitting = {
        {0, 0}, {12, 30}, {kMost - 1, 1}, {1, kMost - 1}, {kMost, 0}, {0, kMost}};
    for (const auto& [first, second] : fitting)
        EXPECT_EQ(string4_growth::joined_length(first, second), first + second) << first << "+" << second;

    const std::vector<std::pair<std::size_t, std::size_t>> too_long = {
        {kMost, 1}, {1, kMost}, {std::size_t{1} << 30, std::size_t{1} << 30}, {kMost, kMost}};
    for (const auto& [first, second] : too_long) {
        try {
            string4_growth::joined_length(first, second);
            ADD_FAILURE() << first << "+" << second << " was not refused";
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), "Range check error");
        }
    }
}

CodePoints decoded(const std::string& text) {
    string4 s;
    s.FromUTF8(text);
    return code_points_of(s);
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Texts whose byte length says little about their number of code points:
// characters of several bytes, zero bytes and overlong forms that end the
// text early, stray bytes that count one each, long ASCII stretches that
// the decoder takes in blocks.
const std::vector<std::string> kTexts = {
    "Привет, ",
    repeated("Ж", 1500),
    repeated("\xF0\x9F\x98\x80", 700),
    "abcdefgh\0ijklmnop"s,
    repeated("x", 3000) + "\xC0\x80" + repeated("y", 3000),
    repeated("plain ascii ", 400),
    repeated("ascii \xFF\xC3 мир ", 300),
};

// Every limit around the text's real number of code points and around its
// byte length: the decoding is refused exactly when it does not fit, and a
// refused decoding leaves the old content.
TEST(String4Growth, DecodingIsRefusedExactlyWhenItsCodePointsDoNotFit) {
    const CodePoints old = {0x6F, 0x6C, 0x64};
    for (const std::string& text : kTexts) {
        const CodePoints expected = decoded(text);
        for (std::size_t around : {expected.size(), text.size()}) {
            for (std::size_t most = around > 20 ? around - 20 : 0; most <= around + 20; ++most) {
                SCOPED_TRACE(testing::Message() << text.size() << " bytes, " << expected.size()
                                                << " code points, at most " << most);
                CodePoints code_points = old;
                if (expected.size() <= most) {
                    string4_growth::replace_with_decoding(code_points, text, most);
                    ASSERT_EQ(code_points, expected);
                } else {
                    ASSERT_THROW(string4_growth::replace_with_decoding(code_points, text, most), ERangeError);
                    ASSERT_EQ(code_points, old);
                }
            }
        }
    }
}

}  // namespace
