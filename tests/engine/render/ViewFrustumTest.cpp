// The view frustum test that lets drawing skip what is wholly out of view: it must never drop a sphere that
// reaches into the view, and drops those wholly behind, beyond or beside it.
#include "engine/render/ViewFrustum.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace kh {
namespace {

TEST(ViewFrustumTest, KeepsWhatReachesIntoTheViewAndDropsWhatLiesWhollyOutside) {
    // At the origin looking down -z, 90 degrees of view each way on a square screen, near 1, far 100: the side
    // planes are x = +-z and y = +-z.
    const ViewFrustum frustum(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f) *
                              glm::lookAt(Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0)));
    const struct {
        const char* what;
        Vec3 centre;
        float radius;
        bool shows;
    } cases[] = {
        {"straight ahead", {0, 0, -10}, 1, true},
        {"a point just inside the near plane", {0, 0, -1.01f}, 0, true},
        {"behind the camera", {0, 0, 5}, 1, false},
        {"behind, reaching past the near plane", {0, 0, 0.5f}, 2, true},
        {"in front but nearer than the near plane", {0, 0, -0.5f}, 0.2f, false},
        {"beyond the far plane", {0, 0, -110}, 5, false},
        {"straddling the far plane", {0, 0, -102}, 5, true},
        {"wholly left of the view", {-20, 0, -10}, 5, false},
        {"left, its edge reaching in", {-14, 0, -10}, 3, true},
        {"wholly above the view", {0, 30, -10}, 5, false},
        {"wholly below, far off", {0, -300, -100}, 50, false},
        {"huge, around the camera", {0, 0, 0}, 500, true},
    };
    for (const auto& c : cases) EXPECT_EQ(frustum.MayShow(c.centre, c.radius), c.shows) << c.what;
}

}  // namespace
}  // namespace kh
