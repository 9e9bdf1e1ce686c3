// Glyphs baked at the size they are drawn: buckets stay close to the asked size, each glyph is
// rasterised at its bucket's size into its own place, and a full image starts again cleanly.
#include "engine/render/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/FontFile.h"

namespace kh {
namespace {

const std::string kShippedFont = std::string(KINHOLD_SOURCE_DIR) + "/content/" + FontFile::kContentPath;

class GlyphAtlasTest : public ::testing::Test {
protected:
    // Checks the font before the atlas loads it, the order the atlas insists on. A failed ASSERT
    // here leaves only this helper, so the calling test still runs on.
    void LoadAtlas(int size = GlyphAtlas::kDefaultSize) {
        std::string error;
        ASSERT_TRUE(font.Load(kShippedFont, error)) << error;
        ASSERT_TRUE(atlas.Load(font, error, size)) << error;
    }
    // The coverage inside a glyph's texture rectangle.
    long Ink(const GlyphAtlas::Glyph& g) const {
        // Texture coordinates are fractions of the image, so times its side they are pixels.
        // Rounding matters: a product a hair under a whole number would otherwise be cut to the
        // row or column before. The end row and column are not counted.
        const int n = atlas.size();
        long sum = 0;
        for (int y = static_cast<int>(std::lround(g.v0 * n)); y < std::lround(g.v1 * n); ++y)
            for (int x = static_cast<int>(std::lround(g.u0 * n)); x < std::lround(g.u1 * n); ++x)
                sum += atlas.pixels()[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)];
        return sum;
    }
    // Declared before the atlas and so destroyed after it: the font bytes last as long as the
    // atlas does.
    FontFile font;
    GlyphAtlas atlas;
};

TEST(GlyphAtlasBuckets, StayWithinAFewPercentOfTheAskedSizeAndInRange) {
    // Quarter steps add up exactly in a float, so the loop reaches kMaxPx itself with no drift.
    for (float px = GlyphAtlas::kMinPx; px <= GlyphAtlas::kMaxPx; px += 0.25f) {
        const int b = GlyphAtlas::BucketPx(px);
        // Half a pixel off at small sizes, a few percent at large ones.
        EXPECT_LE(std::abs(static_cast<float>(b) - px), std::max(0.5f, 0.04f * px)) << px << " -> " << b;
        // Feeding a bucket back in must not move it to a neighbour, or a size rounded twice would
        // name a different bake.
        EXPECT_EQ(GlyphAtlas::BucketPx(static_cast<float>(b)), b) << "a bucket is its own bucket";
    }
    // Zero, negative and NaN sizes go to the smallest bucket, huge and infinite ones to the
    // largest. NaN and infinity need handling before the conversion to int, which C++ leaves
    // undefined for them.
    const struct {
        float px;
        int bucket;
    } edges[] = {{0, GlyphAtlas::kMinPx},    {-5, GlyphAtlas::kMinPx},       {NAN, GlyphAtlas::kMinPx},
                 {1e9f, GlyphAtlas::kMaxPx}, {INFINITY, GlyphAtlas::kMaxPx}, {24, 24}};
    for (const auto& e : edges) EXPECT_EQ(GlyphAtlas::BucketPx(e.px), e.bucket) << e.px;
}

TEST_F(GlyphAtlasTest, BakesEachSizeAtThatSizeNotScaled) {
    LoadAtlas();
    const GlyphAtlas::Glyph* small = atlas.Find('H', 20);
    ASSERT_NE(small, nullptr);
    // Kept by value, so the comparison holds whatever the next bake does to the atlas's own
    // records.
    const GlyphAtlas::Glyph smallCopy = *small;
    const GlyphAtlas::Glyph* big = atlas.Find('H', 160);
    ASSERT_NE(big, nullptr);
    const float smallH = smallCopy.y1 - smallCopy.y0, bigH = big->y1 - big->y0;
    // 160 / 20 = 8. The slack allows for box edges falling on whole pixels; the advance below is
    // held more tightly.
    EXPECT_NEAR(bigH / smallH, 8.0f, 0.6f);
    // The texture rectangle is the quad's size in atlas pixels: drawn 1:1.
    EXPECT_FLOAT_EQ((big->v1 - big->v0) * atlas.size(), bigH);
    EXPECT_FLOAT_EQ((big->u1 - big->u0) * atlas.size(), big->x1 - big->x0);
    EXPECT_GT(Ink(smallCopy), 0);
    // Coverage grows with area, about 8 x 8 = 64 times, so 30 leaves room for soft edges yet fails
    // if the small bitmap were reused.
    EXPECT_GT(Ink(*big), Ink(smallCopy) * 30) << "the big one is rasterised big";
    EXPECT_NEAR(big->advance / smallCopy.advance, 8.0f, 0.1f);
}

TEST_F(GlyphAtlasTest, AGlyphIsBakedOncePerBucket) {
    LoadAtlas();
    const GlyphAtlas::Glyph* first = atlas.Find('a', 30);
    ASSERT_NE(first, nullptr);
    const size_t baked = atlas.bakedGlyphs();
    EXPECT_EQ(atlas.Find('a', 30), first);
    EXPECT_EQ(atlas.Peek('a', 30), first);
    EXPECT_EQ(atlas.bakedGlyphs(), baked);
    // Peek only looks: it returns null for a glyph not yet baked, where Find would bake it.
    EXPECT_EQ(atlas.Peek('a', 31), nullptr) << "another size is another bake";
    int firstRow = 0, endRow = 0;
    // Taking the rows also clears them, so a second call with no bake between reports nothing to
    // upload.
    ASSERT_TRUE(atlas.TakeDirtyRows(firstRow, endRow));
    EXPECT_FALSE(atlas.TakeDirtyRows(firstRow, endRow)) << "nothing new since";
    ASSERT_NE(atlas.Find('a', 31), nullptr);
    EXPECT_TRUE(atlas.TakeDirtyRows(firstRow, endRow));
    EXPECT_LT(endRow - firstRow, 40) << "only the new glyph's rows go up";
}

TEST_F(GlyphAtlasTest, CodePointsOutsideTheDrawnRangesOrTheFontShowAsQuestionMarks) {
    LoadAtlas();
    const GlyphAtlas::Glyph question = *atlas.Find('?', 24);
    for (uint32_t cp : {0x1F600u /* emoji */, 0x4E00u /* CJK */, 0x10FFFFu}) {
        const GlyphAtlas::Glyph* g = atlas.Find(cp, 24);
        ASSERT_NE(g, nullptr) << cp;
        // Compared by measurements rather than by pointer, so it does not matter whether the
        // fallback shares the '?' entry or has its own.
        EXPECT_FLOAT_EQ(g->advance, question.advance) << cp;
        EXPECT_FLOAT_EQ(g->y1 - g->y0, question.y1 - question.y0) << cp;
    }
}

TEST_F(GlyphAtlasTest, GlyphsNeverOverlapAcrossSizes) {
    LoadAtlas(1024);
    std::vector<GlyphAtlas::Glyph> placed;
    // Five sizes of 94 characters make 470 glyphs, and every pair of them is compared below.
    for (int px : {12, 17, 26, 40, 64})
        for (uint32_t cp = 33; cp < 127; ++cp) {
            const GlyphAtlas::Glyph* g = atlas.Find(cp, px);
            ASSERT_NE(g, nullptr) << "1024x1024 holds these";
            placed.push_back(*g);
        }
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const auto& a = placed[i];
            const auto& b = placed[j];
            // Two rectangles are apart if one ends at or before the other's start on either axis.
            // Touching edges are fine, since the end is not part of the glyph.
            const bool apart = a.u1 <= b.u0 || b.u1 <= a.u0 || a.v1 <= b.v0 || b.v1 <= a.v0;
            ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " share pixels";
        }
}

TEST_F(GlyphAtlasTest, AFullImageStartsAgainEmpty) {
    LoadAtlas(128);
    uint32_t cp = 33;
    int baked = 0;
    while (atlas.Find(cp, 48) != nullptr) {
        cp = cp == 126 ? 33 : cp + 1;
        // Also ends the loop: there are 94 characters from 33 to 126, and after those Find would
        // keep returning glyphs already baked.
        ASSERT_LT(++baked, 95) << "128x128 cannot hold every printable glyph at 48 px";
    }
    // A full atlas only answers null; it does not empty itself. Starting again is the caller's
    // call to Reset, which the generation counts.
    EXPECT_EQ(atlas.generation(), 0u);
    atlas.Reset();
    EXPECT_EQ(atlas.generation(), 1u);
    EXPECT_EQ(atlas.bakedGlyphs(), 0u);
    // '!' is code 33, the first glyph baked above, so its absence shows that old entries went with
    // the pixels.
    EXPECT_EQ(atlas.Peek('!', 48), nullptr);
    for (uint8_t p : atlas.pixels()) ASSERT_EQ(p, 0);
    ASSERT_NE(atlas.Find(cp, 48), nullptr) << "the glyph that did not fit fits now";
}

TEST(GlyphAtlasLoad, RefusesAFontThatWasNotCheckedAndAnUnusableSize) {
    GlyphAtlas atlas;
    FontFile unchecked;
    std::string error;
    EXPECT_FALSE(atlas.Load(unchecked, error));
    EXPECT_NE(error.find("not checked"), std::string::npos) << error;
    // After a refused Load, Find answers null instead of baking from a font it does not have.
    EXPECT_EQ(atlas.Find('a', 20), nullptr);
    FontFile font;
    ASSERT_TRUE(font.Load(kShippedFont, error)) << error;
    // Emptied so that the text checked below can only come from the refusal of the size, not from
    // the earlier one.
    error.clear();
    EXPECT_FALSE(atlas.Load(font, error, 16));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

}  // namespace
}  // namespace kh
