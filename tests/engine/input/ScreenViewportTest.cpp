// The game's part of a window: all of a landscape one, a centred 16:9 band of a portrait one.
#include "engine/input/ScreenViewport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kh {
namespace {

// Checks how a window size becomes the rectangle the game draws in, and how window points map into
// that rectangle. The first test compares ForWindow with a table of expected rectangles and checks
// that the bars balance; the second passes points through ToGame for a portrait and a landscape
// window. Sizes are whole pixels: 720 by 1280 gives a band 720 * 9 / 16 = 405 high, and the 875
// left over puts its lower edge at 437.
TEST(ScreenViewport, FillsLandscapeWindowsAndLetterboxesPortraitOnes) {
    struct Case {
        const char* name;
        int w, h;
        ScreenViewport want;
    };
    const Case cases[] = {
        {"16:9", 1280, 720, {0, 0, 1280, 720}},
        {"4:3", 1024, 768, {0, 0, 1024, 768}},
        {"a wide phone", 2400, 1080, {0, 0, 2400, 1080}},
        {"square stays whole", 800, 800, {0, 0, 800, 800}},
        {"portrait phone", 720, 1280, {0, 437, 720, 405}},
        {"portrait, band height rounded", 1080, 2400, {0, 896, 1080, 608}},
        {"one pixel narrower than square", 799, 800, {0, 175, 799, 449}},
        {"a sliver still has a screen", 1, 50, {0, 24, 1, 1}},
        {"nothing", 0, 0, {0, 0, 0, 0}},
        {"negative sizes count as none", -5, -5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenViewport v = ScreenViewport::ForWindow(c.w, c.h);
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.width, c.want.width);
        EXPECT_EQ(v.height, c.want.height);
        // Centred: the bars above and below differ by at most a pixel.
        const int below = v.y, above = c.h - v.y - v.height;
        // With no height there is no band to centre: for -5 the sum gives above = -5 and below =
        // 0, which would fail the check.
        if (c.h > 0) {
            EXPECT_LE(std::abs(above - below), 1);
        }
    }
}

TEST(ScreenViewport, MapsWindowPointsIntoTheBand) {
    const ScreenViewport v = ScreenViewport::ForWindow(720, 1280);
    EXPECT_EQ(v.ToGame({360, 437 + 202.5f}), Vec2(360, 202.5f)) << "the band's centre is the game's";
    EXPECT_EQ(v.ToGame({0, 437}), Vec2(0, 0));
    // ToGame does not clamp: 100 - 437 is -337, and 1200 - 437 is 763, past the band's height of
    // 405.
    EXPECT_LT(v.ToGame({100, 100}).y, 0) << "a point on the lower bar is below the game's screen";
    EXPECT_GT(v.ToGame({100, 1200}).y, v.height) << "one on the upper bar is above it";
    const ScreenViewport whole = ScreenViewport::ForWindow(1280, 720);
    EXPECT_EQ(whole.ToGame({12, 34}), Vec2(12, 34));
    EXPECT_FALSE(whole.letterboxed(1280, 720));
    EXPECT_TRUE(v.letterboxed(720, 1280));
}

}  // namespace
}  // namespace kh
