// The camera's lens: per-layer draw distances fall back to the far plane.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"

namespace kh {
namespace {

TEST(Camera, LayerCullDistancesFallBackToTheFarPlane) {
    Camera c;
    c.farClipPlane = 200;
    c.layerCullDistances[11] = 40;
    c.layerCullDistances[3] = 900;  // beyond the far plane: the far plane wins
    struct Case {
        int layer;
        float distance;
    };
    const Case cases[] = {{11, 40}, {0, 200}, {3, 200}, {-1, 200}, {32, 200}};
    for (const auto& k : cases) EXPECT_EQ(c.CullDistance(k.layer), k.distance) << k.layer;
    c.layerCullDistances.resize(4);  // a short list from scene data
    EXPECT_EQ(c.CullDistance(11), 200);
}

}  // namespace
}  // namespace kh
