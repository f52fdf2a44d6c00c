/*
 * Table tests pin down how string4 decodes and encodes UTF-8 byte by byte, and further tests check
 * its accessors, Concat, IsRTL, Reverse, Reserve and Clear. The helpers build strings the two ways
 * a string4 can be filled: from bytes through FromUTF8, or by code points through Reserve then
 * SetChar. Results are read back through code_points_of or ToUTF8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_points_of.h"
#include "exceptions.h"
#include "string4unit.h"

namespace {

using CodePoints = std::vector<uint32_t>;

string4 from_utf8(const std::string& bytes) {
    string4 s;
    s.FromUTF8(bytes);
    return s;
}

string4 from_code_points(const CodePoints& values) {
    string4 s;
    // Reserve must come first: it grows the length with zeros, and SetChar raises on any index not
    // below the length.
    s.Reserve(static_cast<int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        s.SetChar(static_cast<int32_t>(i), values[i]);
    return s;
}

// name becomes the suffix of the generated test name, so each case needs a distinct name made only
// of letters, digits and underscores.
struct DecodeCase {
    const char* name;
    std::string bytes;
    CodePoints expected;
};

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheCodePointsOfTheTable) {
    EXPECT_EQ(code_points_of(from_utf8(GetParam().bytes)), GetParam().expected);
}

using namespace std::string_literals;

// The cases fix the decoding rules: a zero byte or any overlong form ends the text, so "\xC1\xAF"
// gives (1 << 6) | 0x2F = 0x6F, below the two-byte minimum of 0x80, and nothing after it is read.
// A stray byte or a cut sequence stays one code point per byte, while surrogates and values up to
// 0x1FFFFF are decoded as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, Decoding,
    ::testing::Values(
        DecodeCase{"Empty", "", {}},
        DecodeCase{"Cyrillic", "Привет, ",
                   {0x041F, 0x0440, 0x0438, 0x0432, 0x0435, 0x0442, 0x2C, 0x20}},
        DecodeCase{"ZeroByteEndsTheText", "A\0B"s, {0x41}},
        DecodeCase{"OverlongTwoByteZeroEnds", "A\xC0\x80" "B", {0x41}},
        DecodeCase{"OverlongThreeByteEnds", "A\xE0\x80\x80" "B", {0x41}},
        DecodeCase{"OverlongFourByteEnds", "A\xF0\x80\x80\x80" "B", {0x41}},
        DecodeCase{"OverlongTwoByteSlashEnds", "A\xC1\xAF" "B", {0x41}},
        DecodeCase{"StrayContinuationByte", "\x80", {0x80}},
        DecodeCase{"LeadByteWithoutContinuation", "\xC3" "A", {0xC3, 0x41}},
        DecodeCase{"SequenceCutAtTheEnd", "\xE2\x82", {0xE2, 0x82}},
        DecodeCase{"FourByteCutByZero", "\xF0\x9F\0\x80"s, {0xF0, 0x9F}},
        DecodeCase{"ByteFF", "\xFF", {0xFF}},
        DecodeCase{"ByteF8", "\xF8\x88\x80\x80\x80", {0xF8, 0x88, 0x80, 0x80, 0x80}},
        DecodeCase{"Surrogate", "\xED\xA0\x80", {0xD800}},
        DecodeCase{"AboveUnicode", "\xF4\x90\x80\x80", {0x110000}},
        DecodeCase{"LargestFourByteForm", "\xF7\xBF\xBF\xBF", {0x1FFFFF}},
        DecodeCase{"Emoji", "x\xF0\x9F\x98\x80y", {0x78, 0x1F600, 0x79}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

struct EncodeCase {
    const char* name;
    CodePoints values;
    std::string expected;
};

class Encoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, WritesTheBytesOfTheTable) {
    EXPECT_EQ(from_code_points(GetParam().values).ToUTF8(), GetParam().expected);
}

// Zero is written as one zero byte, not as an overlong form; values above 0x10FFFF write nothing,
// and the code points around them are still written.
INSTANTIATE_TEST_SUITE_P(
    Table, Encoding,
    ::testing::Values(
        EncodeCase{"ZeroIsOneZeroByte", {0}, "\0"s},
        EncodeCase{"Ascii", {0x41, 0x7F}, "A\x7F"},
        EncodeCase{"TwoByteBounds", {0x80, 0x7FF}, "\xC2\x80\xDF\xBF"},
        EncodeCase{"ThreeByteBounds", {0x800, 0xFFFF}, "\xE0\xA0\x80\xEF\xBF\xBF"},
        EncodeCase{"Surrogate", {0xD800}, "\xED\xA0\x80"},
        EncodeCase{"FourByteBounds", {0x10000, 0x10FFFF}, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        EncodeCase{"AboveUnicodeIsSkipped", {0x41, 0x110000, 0xFFFFFFFF, 0x42}, "AB"}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

TEST(String4, NewStringIsEmpty) {
    string4 s;
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.ToUTF8(), "");
    EXPECT_FALSE(s.IsRTL());
}

// Seven bytes of "мир!" hold only four code points, so the length counts code points, not bytes.
TEST(String4, WellFormedTextComesBackByteForByte) {
    for (const std::string text : {"Привет, ", "мир!", "שלום", "a\xF0\x9F\x98\x80z"}) {
        EXPECT_EQ(from_utf8(text).ToUTF8(), text);
    }
    EXPECT_EQ(from_utf8("мир!").GetLength(), 4);
}

// A stray byte is kept as a code point of the same value, which then needs two bytes: 0xE9 gives
// 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
TEST(String4, StrayBytesComeBackAsTheirTwoByteForm) {
    EXPECT_EQ(from_utf8("\x80").ToUTF8(), "\xC2\x80");
    EXPECT_EQ(from_utf8("\xE9").ToUTF8(), "\xC3\xA9");
}

// 0x110000 is counted in the length, yet ToUTF8 skips it and returns nothing.
TEST(String4, ValueAboveUnicodeIsKeptButNotWritten) {
    string4 s = from_utf8("\xF4\x90\x80\x80");
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(s.ToUTF8(), "");
}

TEST(String4, FromUTF8ReplacesTheContent) {
    string4 s = from_utf8("old text");
    s.FromUTF8("new");
    EXPECT_EQ(s.ToUTF8(), "new");
    s.FromUTF8("");
    EXPECT_EQ(s.GetLength(), 0);
}

// INT32_MIN and INT32_MAX check that the bounds test does not wrap; after every failed call the
// string must still read "AB".
TEST(String4, IndexOutsideTheStringRaisesAndChangesNothing) {
    string4 s = from_utf8("AB");
    for (int32_t index : {-1, 2, INT32_MIN, INT32_MAX}) {
        try {
            s.GetChar(index);
            ADD_FAILURE() << "GetChar(" << index << ") did not raise";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Index out of bounds");
        }
        EXPECT_THROW(s.SetChar(index, 0x43), Exception);
    }
    EXPECT_EQ(s.GetChar(1), 0x42u);
    EXPECT_EQ(s.ToUTF8(), "AB");
}

TEST(String4, SetCharStoresAnyValue) {
    string4 s = from_utf8("A");
    s.SetChar(0, 0);
    // The expected value is a std::string literal, so its one zero byte takes part in the
    // comparison.
    EXPECT_EQ(s.ToUTF8(), "\0"s);
    s.SetChar(0, 0xFFFFFFFF);
    EXPECT_EQ(s.GetChar(0), 0xFFFFFFFFu);
}

TEST(String4, ConcatMakesANewStringAndLeavesBothOperands) {
    string4 first = from_utf8("Привет, ");
    string4 second = from_utf8("мир!");
    // Concat returns a new heap string that the caller owns, here through unique_ptr.
    std::unique_ptr<string4> joined(first.Concat(second));
    EXPECT_EQ(joined->GetLength(), 12);
    EXPECT_EQ(joined->ToUTF8(), "Привет, мир!");
    EXPECT_EQ(first.GetLength(), 8);
    EXPECT_EQ(second.GetLength(), 4);
}

// Passing the string as its own operand must read it twice without changing it.
TEST(String4, ConcatWithItselfHoldsItTwice) {
    string4 s = from_utf8("ab");
    std::unique_ptr<string4> twice(s.Concat(s));
    EXPECT_EQ(twice->ToUTF8(), "abab");
    EXPECT_EQ(s.ToUTF8(), "ab");
}

// Only 0x0590 to 0x08FF counts as right-to-left. 0xFB1D lies outside that range and gives false,
// and one code point in range after others is enough.
TEST(String4, IsRTLLooksAtOneRangeOnly) {
    const std::vector<std::pair<CodePoints, bool>> cases = {
        {{0x058F}, false}, {{0x0590}, true},  {{0x08FF}, true},
        {{0x0900}, false}, {{0xFB1D}, false}, {{0x61, 0x62, 0x63, 0x05D0}, true},
    };
    for (const auto& [values, rtl] : cases)
        EXPECT_EQ(from_code_points(values).IsRTL(), rtl) << std::hex << values.back();
}

// Odd and even lengths check the middle element and the swap of the two halves.
TEST(String4, ReverseSwapsCodePointsNotBytes) {
    const std::vector<std::pair<CodePoints, CodePoints>> cases = {
        {{}, {}},
        {{1}, {1}},
        {{1, 2}, {2, 1}},
        {{1, 2, 3}, {3, 2, 1}},
        {{0x05E9, 0x05DC, 0x05D5, 0x05DD}, {0x05DD, 0x05D5, 0x05DC, 0x05E9}},
    };
    for (const auto& [before, after] : cases) {
        string4 s = from_code_points(before);
        s.Reverse();
        EXPECT_EQ(code_points_of(s), after);
    }
}

TEST(String4, ReserveGrowsTheLengthWithZerosAndNeverShrinks) {
    string4 empty;
    empty.Reserve(3);
    EXPECT_EQ(empty.ToUTF8(), "\0\0\0"s);

    // A capacity at or below the length, or a negative one, leaves all five code points. Only the
    // first five bytes are compared, because growth appends zeros.
    for (const auto& [capacity, length] : std::vector<std::pair<int32_t, int32_t>>{
             {6, 6}, {5, 5}, {2, 5}, {-1, 5}}) {
        string4 s = from_utf8("hello");
        s.Reserve(capacity);
        EXPECT_EQ(s.GetLength(), length) << capacity;
        EXPECT_EQ(s.ToUTF8().substr(0, 5), "hello");
    }
}

TEST(String4, ClearEmptiesAndFromUTF8AfterReserveKeepsOnlyTheText) {
    string4 s;
    s.Clear();
    EXPECT_EQ(s.GetLength(), 0);
    s.Reserve(100);
    // FromUTF8 replaces the hundred reserved zeros, so the length is only the twelve decoded code
    // points.
    s.FromUTF8("Новая строка");
    EXPECT_EQ(s.GetLength(), 12);
    s.Clear();
    EXPECT_EQ(s.ToUTF8(), "");
}

}  // namespace
