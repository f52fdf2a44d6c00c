// The conversions take long stretches of text in whole blocks, and only
// hand single code points to the tables. These tests compare long texts,
// with faults placed at every distance from a block's edge, against a
// plain decoder and encoder written straight from the tables.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "code_points_of.h"
#include "string4unit.h"

namespace {

using CodePoints = std::vector<uint32_t>;

bool continuation(const std::string& s, std::size_t i) {
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

CodePoints reference_decode(const std::string& s) {
    CodePoints out;
    std::size_t i = 0;
    while (i < s.size() && s[i] != '\0') {
        const uint32_t b0 = static_cast<unsigned char>(s[i]);
        std::size_t length = 1;
        uint32_t mask = 0, minimum = 0;
        if (b0 >= 0xC0 && b0 <= 0xDF)
            length = 2, mask = 0x1F, minimum = 0x80;
        else if (b0 >= 0xE0 && b0 <= 0xEF)
            length = 3, mask = 0x0F, minimum = 0x800;
        else if (b0 >= 0xF0 && b0 <= 0xF7)
            length = 4, mask = 0x07, minimum = 0x10000;
        bool complete = true;
        for (std::size_t k = 1; k < length; ++k)
            complete = complete && continuation(s, i + k);
        if (length == 1 || !complete) {
            out.push_back(b0);
            ++i;
            continue;
        }
        uint32_t value = b0 & mask;
        for (std::size_t k = 1; k < length; ++k)
            value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (value < minimum)
            break;
        out.push_back(value);
        i += length;
    }
    return out;
}

std::string reference_encode(const CodePoints& values) {
    std::string out;
    for (uint32_t v : values) {
        auto put = [&out](uint32_t byte) { out.push_back(static_cast<char>(byte)); };
        if (v <= 0x7F) {
            put(v);
        } else if (v <= 0x7FF) {
            put(0xC0 | (v >> 6)), put(0x80 | (v & 0x3F));
        } else if (v <= 0xFFFF) {
            put(0xE0 | (v >> 12)), put(0x80 | ((v >> 6) & 0x3F)), put(0x80 | (v & 0x3F));
        } else if (v <= 0x10FFFF) {
            put(0xF0 | (v >> 18)), put(0x80 | ((v >> 12) & 0x3F));
            put(0x80 | ((v >> 6) & 0x3F)), put(0x80 | (v & 0x3F));
        }
    }
    return out;
}

// Well-formed text of one- to four-byte characters, mostly ASCII so that
// the fast paths get long runs to work on.
std::string well_formed(std::mt19937& random, std::size_t bytes) {
    static const std::vector<std::string> pieces = {
        "plain ascii words ", "Привет, мир! ", "שלום ", "€ ", "\xF0\x9F\x98\x80", "x"};
    std::string text;
    while (text.size() < bytes)
        text += pieces[random() % pieces.size()];
    return text;
}

const std::vector<std::string> kFaults = {
    std::string(1, '\0'),  // ends the text
    "\xC0\x80",            // overlong zero: ends the text
    "\xE0\x80\xAF",        // overlong: ends the text
    "\xF0\x80\x80\xAF",    // overlong: ends the text
    "\x80",                // stray continuation byte
    "\xBF\xBF",            // two of them
    "\xC3",                // lead byte cut short
    "\xE2\x82",            // three-byte form cut short
    "\xF0\x9F\x98",        // four-byte form cut short
    "\xF8",                // never a lead byte
    "\xFF\xFE",
    "\xED\xA0\x80",        // surrogate, kept
    "\xF4\x90\x80\x80",    // above U+10FFFF: decoded, not written back
    "\xF7\xBF\xBF\xBF",
};

void expect_same_as_tables(const std::string& text) {
    string4 s;
    s.FromUTF8(text);
    const CodePoints expected = reference_decode(text);
    ASSERT_EQ(code_points_of(s), expected);
    ASSERT_EQ(s.ToUTF8(), reference_encode(expected));
}

TEST(String4Blocks, WellFormedTextOfEveryLengthRoundTrips) {
    std::mt19937 random(7);
    const std::string text = well_formed(random, 700);
    for (std::size_t length = 0; length <= text.size(); ++length) {
        SCOPED_TRACE(length);
        expect_same_as_tables(text.substr(0, length));
    }
}

TEST(String4Blocks, EveryFaultAtEveryOffsetOfABlockGivesWhatTheTablesGive) {
    std::mt19937 random(11);
    for (const std::string& fault : kFaults) {
        for (std::size_t offset = 0; offset < 160; ++offset) {
            SCOPED_TRACE(testing::Message() << "fault " << testing::PrintToString(fault)
                                            << " at " << offset);
            std::string text = well_formed(random, 300);
            text.insert(std::min(offset, text.size()), fault);
            expect_same_as_tables(text);
            // The same fault at the very end, where a sequence can be cut
            // by the end of the text itself.
            expect_same_as_tables(text.substr(0, offset + 64) + fault);
        }
    }
}

// A block that fails leaves at least the whole of it to the tables, so the
// blocks begin again wherever the tables stop: inside the next block, at
// its last byte, or right on the next fault.
TEST(String4Blocks, TwoFaultsAtEveryDistanceGiveWhatTheTablesGive) {
    std::mt19937 random(17);
    // Faults after which the decoding goes on.
    const std::vector<std::string> faults(kFaults.begin() + 4, kFaults.end());
    for (std::size_t offset = 0; offset < 64; ++offset) {
        for (std::size_t gap = 0; gap < 140; ++gap) {
            const std::string& first = faults[(offset + gap) % faults.size()];
            const std::string& second = faults[(offset + 3 * gap) % faults.size()];
            SCOPED_TRACE(testing::Message() << "faults " << testing::PrintToString(first) << " at "
                                            << offset << " and " << testing::PrintToString(second)
                                            << " " << gap << " bytes after it");
            std::string text = well_formed(random, 400);
            text.insert(offset, first);
            text.insert(offset + first.size() + gap, second);
            expect_same_as_tables(text);
        }
    }
}

// Block after block fails on text dense with faults, and the tables take
// longer and longer stretches of it; the clean text after it goes back to
// the blocks. Several chunks of code points long.
TEST(String4Blocks, TextDenseWithFaultsThenCleanGivesWhatTheTablesGive) {
    std::mt19937 random(19);
    for (int round = 0; round < 60; ++round) {
        const std::size_t spacing = 1 + random() % 90;
        std::string text;
        for (std::size_t region = 0; region < 3; ++region) {
            while (text.size() < 2500 * (region + 1)) {
                text += well_formed(random, random() % spacing);
                text += kFaults[4 + random() % (kFaults.size() - 4)];
            }
            text += well_formed(random, 200 + random() % 1200);
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", a fault every " << spacing
                                        << " bytes or so");
        expect_same_as_tables(text);
    }
}

TEST(String4Blocks, LongCodePointRunsEncodeLikeTheTables) {
    std::mt19937 random(13);
    const std::vector<uint32_t> interesting = {0,       0x41,     0x7F,     0x80,      0x7FF,
                                               0x800,   0xD800,   0xFFFF,   0x10000,   0x10FFFF,
                                               0x110000, 0x1FFFFF, 0xFFFFFFFF, 0x05D0, 0x041F};
    for (int round = 0; round < 200; ++round) {
        CodePoints values(16 + random() % 300, 0x61);
        for (int k = 0; k < 5; ++k)
            values[random() % values.size()] = interesting[random() % interesting.size()];
        string4 s;
        s.Reserve(static_cast<int32_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            s.SetChar(static_cast<int32_t>(i), values[i]);
        ASSERT_EQ(s.ToUTF8(), reference_encode(values)) << "round " << round;
    }
}

}  // namespace
