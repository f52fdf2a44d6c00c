/*
 * Runs two small programs under the bench and checks conversion.h in-process: glyphdemo must write
 * one fixed 55-byte output whatever its environment and arguments, castprobe must run silently and
 * succeed, and objects must convert to ObjectInt32 while an untyped pointer raises an Exception.
 */
#include <gtest/gtest.h>

#include "bench.h"
#include "conversion.h"
#include "exceptions.h"

namespace {

using namespace std::string_literals;

TEST(Glyphdemo, WritesExactlyItsThreeLines) {
    const std::string expected =
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\x2C\x20\xD0\xBC\xD0\xB8\xD1\x80\x21\n"
        "\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9\n"
        "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x8F\x20\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA"
        "\xD0\xB0\n";
    // Guards the literal itself: three lines, newlines included, make 55 bytes.
    ASSERT_EQ(expected.size(), 55u);

    // Neither the environment nor arguments change what it writes.
    for (const auto& environment :
         {bench::Environment::minimal(),
          bench::Environment::minimal().set("LANG", "he_IL.UTF-8").set("LC_ALL", "C")}) {
        // The second environment sets conflicting locale variables, and the output must still
        // match byte for byte.
        bench::RunResult result =
            bench::run(bench::program_path("glyphdemo"), {"--ignored", "x"}, environment);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 0);
    }
}

TEST(Castprobe, RunsSilentlyAndSucceeds) {
    bench::RunResult result =
        bench::run(bench::program_path("castprobe"), {}, bench::Environment::minimal());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
}

// The argument type at each call site picks which implicit conversion into ObjectInt32 runs.
int32_t convert(ObjectInt32 value) {
    return value;
}

TEST(Castprobe, ObjectsOfTheRootAndDerivedClassesTakeTheObjectConversion) {
    TObject root;
    TObjectDescendant descendant;
    const TObject& descendant_as_root = descendant;
    EXPECT_EQ(convert(root), 1);
    EXPECT_EQ(convert(descendant), 1);
    EXPECT_EQ(convert(descendant_as_root), 1);
}

TEST(Castprobe, AnUntypedPointerFallsIntoTheTrap) {
    TObjectDescendant descendant;
    const void* untyped = &descendant;
    try {
        // A const void* takes the pointer conversion, which must throw instead of returning.
        convert(untyped);
        FAIL() << "the pointer conversion returned";
    } catch (const Exception& e) {
        // The class name must be exactly Exception, not a descendant's.
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_EQ(e.Message(),
                  "Descending class implicit operators should match the parent operator and not "
                  "default to Pointer");
    }
}

}  // namespace
