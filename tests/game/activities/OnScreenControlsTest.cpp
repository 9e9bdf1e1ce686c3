// The HUD's on-screen stick and buttons feed the virtual axes and buttons as the keys do.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/OnScreenControls.h"
#include "game/core/GameTypes.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;

// A touch reaches the controls as the frame's input is taken; what they feed shows from the next frame.

class OnScreenControls : public ::testing::Test {
protected:
    OnScreenControls()
        : engine([] {
              UseGameTypes();
              Engine::Options o;
              o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
              return o;
          }()),
          input(engine.Service<Input>()) {}
    void SetUp() override {
        std::string error;
        ASSERT_NE(engine.sceneManager().LoadSceneNow("ActivityTest", LoadMode::Single, &error), nullptr) << error;
        engine.Frame(kDt);
    }
    Box2 ScreenRectOf(const char* path) { return engine.FindByPath(path)->GetComponent<UIRect>()->ScreenRect(); }

    Engine engine;
    Input& input;
};

TEST_F(OnScreenControls, TheStickGivesTheFingersOffsetAsAFractionOfItsRadius) {
    const Box2 pad = ScreenRectOf("HUD/Controls/PlayerControls/Stick");
    const float r = pad.size().x / 2;
    struct Case {
        Vec2 offset;  // in radii
        float h, v;
    };
    // The finger goes down on the pad's centre and slides; past the rim the stick stays at full tilt.
    const Case cases[] = {{{0.5f, 0}, 0.5f, 0}, {{0, 0.9f}, 0, 0.9f}, {{-3, 0}, -1, 0}, {{0.3f, -0.4f}, 0.3f, -0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        input.TouchBegin(0, pad.center());
        engine.Frame(kDt);
        input.TouchMove(0, pad.center() + c.offset * r);
        engine.Frame(kDt);
        engine.Frame(kDt);
        EXPECT_NEAR(input.GetAxis("Horizontal"), c.h, 1e-3f);
        EXPECT_NEAR(input.GetAxis("Vertical"), c.v, 1e-3f);
        input.TouchEnd(0, pad.center() + c.offset * r);
        engine.Frame(kDt);
        engine.Frame(kDt);
        EXPECT_EQ(input.GetAxis("Horizontal"), 0);
        EXPECT_EQ(input.GetAxis("Vertical"), 0);
    }
}

TEST_F(OnScreenControls, JumpAndRunButtonsPressTheirVirtualButtons) {
    for (const char* name : {"Jump", "Run"}) {
        SCOPED_TRACE(name);
        const Vec2 at = ScreenRectOf((std::string("HUD/Controls/PlayerControls/") + name).c_str()).center();
        input.TouchBegin(1, at);
        engine.Frame(kDt);
        engine.Frame(kDt);
        EXPECT_TRUE(input.GetButtonDown(name));
        engine.Frame(kDt);
        EXPECT_TRUE(input.GetButton(name));
        EXPECT_FALSE(input.GetButtonDown(name));
        input.TouchEnd(1, at);
        engine.Frame(kDt);
        engine.Frame(kDt);
        EXPECT_FALSE(input.GetButton(name));
    }
}

}  // namespace
}  // namespace kh
