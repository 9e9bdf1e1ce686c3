// The camera's lens from scene data: field of view, clip planes and per-layer draw distances.
#include <gtest/gtest.h>

#include "core/GameTypes.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"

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

TEST(Camera, TheShippedScenesGiveTheirMainCameraALens) {
    UseGameTypes();
    Engine::Options o;
    o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
    Engine engine(o);
    for (const char* scene : {"Home", "ActivityTest", "MovementTest"}) {
        SCOPED_TRACE(scene);
        ASSERT_NE(engine.sceneManager().LoadSceneNow(scene, LoadMode::Single), nullptr);
        SceneObject* cam = engine.FindWithTag("MainCamera");
        ASSERT_NE(cam, nullptr);
        const Camera* lens = cam->GetComponent<Camera>();
        ASSERT_NE(lens, nullptr);
        EXPECT_EQ(lens->fieldOfView, 60);
        EXPECT_EQ(lens->farClipPlane, 300);
    }
}

}  // namespace
}  // namespace kh
