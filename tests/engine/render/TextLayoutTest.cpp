// Line breaking as the window draws text and the content checks measure it.
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/FontFile.h"
#include "engine/render/GlyphAtlas.h"

namespace kh {
namespace {

using Lines = std::vector<std::pair<size_t, size_t>>;

TEST(BreakLines, WrapsAtTheLastSpaceAndBreaksAtNewlines) {
    const struct {
        const char* text;
        float width;
        Lines lines;
    } cases[] = {
        {"ab cd", 50, {{0, 5}}},             // exactly as wide as the box
        {"ab cd", 45, {{0, 2}, {3, 5}}},     // one letter too wide: wraps at the space
        {"ab cd ef", 55, {{0, 5}, {6, 8}}},  // at the last space that keeps the line in
        {"abcdef", 25, {{0, 6}}},            // a word wider than the box stays whole
        {"ab\ncd", 100, {{0, 2}, {3, 5}}},
        {"", 10, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        const std::string s = c.text;
        const std::vector<uint32_t> cps(s.begin(), s.end());
        Lines lines;
        BreakLines(
            cps, c.width, [](uint32_t) { return 10.0f; }, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(MeasureText, ALongerTextInTheSameBoxTakesMoreLinesAndHeight) {
    FontFile font;
    GlyphAtlas glyphs;
    std::string error;
    ASSERT_TRUE(font.Load(std::string(KINHOLD_SOURCE_DIR) + "/content/" + FontFile::kContentPath, error)) << error;
    ASSERT_TRUE(glyphs.Load(font, error)) << error;
    const TextExtent one = MeasureText(glyphs, "Wash the car", 20, 400);
    const TextExtent three = MeasureText(glyphs, "Wash the car, water the plants and wake the kids", 20, 200);
    EXPECT_EQ(one.lines, 1u);
    EXPECT_GT(one.width, 0);
    EXPECT_LE(one.width, 400);
    EXPECT_GE(three.lines, 3u);
    EXPECT_LE(three.width, 200);
    EXPECT_NEAR(three.height, one.height * static_cast<float>(three.lines), 0.01f);
    EXPECT_GT(MeasureText(glyphs, "Wash the car", 30, 400).width, one.width) << "bigger text is wider";
}

}  // namespace
}  // namespace kh
