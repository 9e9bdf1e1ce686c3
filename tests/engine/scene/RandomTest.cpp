// A seed gives the same draws on every build: these sequences are the ones the native build has
// always drawn, and the web build (another standard library) must draw them too.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/scene/Engine.h"

namespace kh {
namespace {

TEST(Random, ASeedDrawsTheSameIntegersOnEveryBuild) {
    struct Case {
        uint32_t seed;
        int min, maxExclusive;
        std::vector<int> draws;
    };
    const Case cases[] = {
        {1, 0, 100, {41, 99, 72, 93, 0, 12}},
        {7, -5, 5, {-5, -3, 2, -2, -1, 4}},
        {3, INT_MIN, INT_MAX, {218175337, -1843722601, 893988088}},  // a range as wide as an int
    };
    for (const Case& c : cases) {
        Random r(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.draws.size(); ++i) got.push_back(r.Range(c.min, c.maxExclusive));
        EXPECT_EQ(got, c.draws) << "seed " << c.seed << ", [" << c.min << ", " << c.maxExclusive << ")";
    }
}

TEST(Random, ASeedDrawsTheSameFloatsOnEveryBuild) {
    Random unit(1);
    for (const float want : {0.41702199f, 0.997184813f, 0.720324516f, 0.932557344f}) EXPECT_EQ(unit.Value(), want);
    Random range(11);
    for (const float want : {2.18026972f, 2.06830692f, 2.01947522f}) EXPECT_EQ(range.Range(2.0f, 3.0f), want);
}

TEST(Random, DrawsStayInTheirRangeAndAnEmptyRangeGivesItsStart) {
    Random r(5);
    for (int i = 0; i < 20000; ++i) {
        const int n = r.Range(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 4);
        const float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(r.Range(9, 9), 9);
    EXPECT_EQ(r.Range(9, 2), 9);
    EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

}  // namespace
}  // namespace kh
