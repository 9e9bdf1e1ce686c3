// Which sprites the UI nine-slices as panels, stretches as pills, or scales whole: judged from alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteStretch.h"

namespace kh {
namespace {

// A w × h RGBA image, opaque white where `inside` holds for the pixel's centre (in 0..1 each way).
std::vector<uint8_t> Paint(int w, int h, const std::function<bool(float, float)>& inside) {
    // Zero fill leaves each pixel outside the shape fully transparent. Widening to size_t first
    // keeps the product out of int arithmetic.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inside((x + 0.5f) / w, (y + 0.5f) / h)) {
                // Pixels lie row by row, four bytes each: in a 64-wide image, pixel (2, 1) starts
                // at byte (1 * 64 + 2) * 4 = 264.
                uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
    return rgba;
}

// The radius is a fraction of the image's sides, so 0.5 touches all four edges, and an image that
// isn't square would get an ellipse.
bool InDisc(float x, float y, float r) { return std::hypot(x - 0.5f, y - 0.5f) <= r; }

// A box of half-size `half` round the centre with corners of radius `corner` (all in 0..1 units).
bool InRoundedBox(float x, float y, float half, float corner) {
    // How far the point lies past the inner box where the corner arcs are centred, or 0 within it.
    // With half 0.47 and corner 0.19 that box reaches 0.28 from the centre: a point 0.46 out on
    // both axes gives 0.18 twice, a distance of about 0.25, and is cut off, while one 0.46 out on
    // a single axis stays in.
    const float dx = std::max(std::abs(x - 0.5f) - (half - corner), 0.0f);
    const float dy = std::max(std::abs(y - 0.5f) - (half - corner), 0.0f);
    return std::abs(x - 0.5f) <= half && std::abs(y - 0.5f) <= half && std::hypot(dx, dy) <= corner;
}

TEST(SpriteStretch, DiscsPanelsAndPicturesAreToldApart) {
    struct Case {
        const char* what;
        int w, h;
        std::function<bool(float, float)> inside;
        SpriteStretch want;
    };
    // The shadowed button joins two discs 0.04 apart, so it spans 0.05 to 0.99 down but 0.05 to
    // 0.95 across, and must still count as a disc. The wide card's corners are 0.1 of each side,
    // about 26 by 10 pixels.
    const Case cases[] = {
        {"a disc filling its square", 64, 64, [](float x, float y) { return InDisc(x, y, 0.47f); },
         SpriteStretch::Disc},
        {"a big round button with a shadow below", 96, 96,
         [](float x, float y) { return InDisc(x, y, 0.45f) || InDisc(x, y - 0.04f, 0.45f); }, SpriteStretch::Disc},
        {"a rounded panel", 64, 64, [](float x, float y) { return InRoundedBox(x, y, 0.47f, 0.19f); },
         SpriteStretch::Panel},
        {"a wide rounded card", 256, 96, [](float x, float y) { return InRoundedBox(x, y, 0.48f, 0.1f); },
         SpriteStretch::Panel},
        {"a square filled to its corners", 64, 64, [](float, float) { return true; }, SpriteStretch::Whole},
        {"a small icon in the middle", 64, 64, [](float x, float y) { return InDisc(x, y, 0.25f); },
         SpriteStretch::Whole},
        {"a ring, hollow in the middle", 64, 64,
         [](float x, float y) { return InDisc(x, y, 0.47f) && !InDisc(x, y, 0.3f); }, SpriteStretch::Whole},
        {"too small to judge", 6, 6, [](float x, float y) { return InDisc(x, y, 0.47f); }, SpriteStretch::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> rgba = Paint(c.w, c.h, c.inside);
        EXPECT_EQ(StretchOf(rgba.data(), c.w, c.h), c.want);
    }
    // Null pixels are answered with Whole even when the size given is a valid one.
    EXPECT_EQ(StretchOf(nullptr, 64, 64), SpriteStretch::Whole);
}

TEST(SpriteStretch, TheShippedButtonsAndPanelsStretchAsTheyAreDrawn) {
    struct Case {
        const char* sprite;
        SpriteStretch want;
    };
    // The name doesn't settle the answer: of the two icons, one is a disc and the other is scaled
    // whole.
    const Case cases[] = {
        {"Round", SpriteStretch::Disc},  {"ActionIcon", SpriteStretch::Disc},    {"PauseIcon", SpriteStretch::Whole},
        {"Panel", SpriteStretch::Panel}, {"PuzzleGarden", SpriteStretch::Whole}, {"Tick", SpriteStretch::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string reason;
        // A sprite that can't be decoded ends the whole test here, so the size and pixels below
        // come from a successful decode.
        ASSERT_TRUE(DecodePngFile(std::string(KINHOLD_SOURCE_DIR) + "/content/sprites/" + c.sprite + ".png", rgba, w, h,
                                  reason))
            << reason;
        EXPECT_EQ(StretchOf(rgba.data(), w, h), c.want);
    }
}

}  // namespace
}  // namespace kh
