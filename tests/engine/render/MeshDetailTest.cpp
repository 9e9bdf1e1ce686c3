// The detail a round primitive is drawn at never gets coarser as it grows on screen, and a size that
// is not a number (a degenerate transform) draws the fine mesh rather than indexing past the levels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/MeshDetail.h"

namespace kh {
namespace {

TEST(MeshDetail, FinerAsItGrowsAndAlwaysALevelThatExists) {
    int previous = kMeshDetailLevels - 1;
    for (float pixels = 0; pixels < 400; pixels += 0.5f) {
        const int detail = MeshDetailFor(pixels);
        ASSERT_GE(detail, 0);
        ASSERT_LT(detail, kMeshDetailLevels);
        EXPECT_LE(detail, previous) << pixels << " px";
        previous = detail;
    }
    EXPECT_EQ(MeshDetailFor(2), kMeshDetailLevels - 1);
    EXPECT_EQ(MeshDetailFor(200), 0);
    EXPECT_EQ(MeshDetailFor(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(MeshDetailFor(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(MeshDetailFor(-5), kMeshDetailLevels - 1);
}

}  // namespace
}  // namespace kh
