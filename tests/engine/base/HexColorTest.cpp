// Tests of the hex colour reader shared by scene data and rich text.
#include "engine/base/HexColor.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kh {
namespace {

// Feeds the colour parser accepted and rejected texts, checking both its result and the colour it
// writes to. Accepted forms have three, six or eight hex digits after "#", with alpha 1 unless
// given; rejected texts must leave the output untouched.
TEST(HexColorTest, ReadsShortLongAndAlphaFormsInEitherCase) {
    struct Case {
        std::string_view text;
        Color expected;
    };
    const Case cases[] = {
        {"#fff", {1, 1, 1, 1}},
        {"#0a5", {0, 10 / 15.0f, 5 / 15.0f, 1}},
        {"#FF8000", {1, 128 / 255.0f, 0, 1}},
        {"#AbCdEf", {0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 1}},
        {"#ff800080", {1, 128 / 255.0f, 0, 128 / 255.0f}},
        {"#00000000", {0, 0, 0, 0}},
    };
    for (const auto& [text, expected] : cases) {
        // Starts from a value no case expects, so a channel the parser forgot to write is noticed.
        Color c{0.3f, 0.3f, 0.3f, 0.3f};
        ASSERT_TRUE(ParseHexColor(text, c)) << text;
        EXPECT_FLOAT_EQ(c.r, expected.r) << text;
        EXPECT_FLOAT_EQ(c.g, expected.g) << text;
        EXPECT_FLOAT_EQ(c.b, expected.b) << text;
        EXPECT_FLOAT_EQ(c.a, expected.a) << text;
    }
}

TEST(HexColorTest, RejectsEverythingElseAndLeavesTheColourAlone) {
    // Four digits are rejected too: there is no short form with alpha.
    const std::string_view bad[] = {
        "",
        "#",
        "fff",
        "ffffff",
        "#ff",
        "#ffff",
        "#fffff",
        "#fffffff",
        "#fffffffff",
        "#ggg",
        "#12345g",
        "#-12",
        "#+ff",
        " #fff",
        "#fff ",
        "\"#fff\"",
        "red",
        "# fff",
        std::string_view("#f\0f", 4),
    };
    for (const std::string_view text : bad) {
        Color c{0.25f, 0.5f, 0.75f, 0.125f};
        EXPECT_FALSE(ParseHexColor(text, c)) << text;
        // Exact comparison works because these fractions have exact binary representations.
        EXPECT_EQ(c, (Color{0.25f, 0.5f, 0.75f, 0.125f})) << text;
    }
}

}  // namespace
}  // namespace kh
