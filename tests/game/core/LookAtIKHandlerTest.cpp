// The player's head look-at: turns toward the camera only when it is far enough to the side or behind,
// and never while the body moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/IK.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/LookAtIKHandler.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// A walker (a gravity-free body) whose model faces +Z, and a viewer in front of it to move around it.
std::string Scene(const std::string& handlerFields) {
    return StoryScene(R"(
      {"id":"walker","name":"Walker","transform":{"position":[20,0,20]},"components":[
         {"type":"Rigidbody","fields":{"useGravity":false}},{"type":"BoxCollider","fields":{"size":[0.5,0.5,0.5]}}],
       "children":[{"id":"model","name":"Model","components":[{"type":"LookAtIK"},
         {"type":"LookAtIKHandler","fields":{"camera":"#viewer")" +
                      handlerFields + R"(}}]}]},
      {"id":"viewer","name":"Viewer","transform":{"position":[20,0,25]}})");
}

struct Case {
    const char* what;
    float viewAngle;
    float degreesOffForward;  // where the viewer stands, seen from the model
    float speed;              // held on the body every frame
    bool looks;
};

TEST(LookAtIKHandler, LooksOnlyBeyondHalfTheViewAngleAndOnlyWhileStill) {
    const Case cases[] = {
        {"in front", 150, 0, 0, false},
        {"just inside half the default view angle", 150, 73, 0, false},
        {"just beyond it", 150, 77, 0, true},
        {"behind", 150, 180, 0, true},
        {"a narrower view angle", 100, 53, 0, true},
        {"inside the narrower half", 100, 47, 0, false},
        {"creeping below the speed gate", 150, 120, 0.09f, true},
        {"moving just above it", 150, 120, 0.11f, false},
        {"walking", 150, 120, 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StoryWorld w;
        ASSERT_TRUE(w.Start(Scene(",\"viewAngle\":" + std::to_string(k.viewAngle))));
        auto* handler = w.Get<LookAtIKHandler>("Walker/Model");
        auto* solver = w.Get<LookAtIK>("Walker/Model");
        auto* body = w.Get<Rigidbody>("Walker");
        SceneObject* viewer = w.Obj("Viewer");
        ASSERT_TRUE(handler && solver && body && viewer);
        const float a = glm::radians(k.degreesOffForward);
        const Vec3 at = w.Obj("Walker")->transform().position();
        viewer->transform().SetPosition(at + 5.0f * Vec3(std::sin(a), 0, std::cos(a)));

        // Half a second eases the weight all the way: a quarter second reaches half.
        for (int frame = 0; frame < 45; ++frame) {
            body->SetVelocity(Vec3(0, 0, k.speed));
            w.Frames(1);
            if (frame == 14) {
                EXPECT_NEAR(solver->weight, k.looks ? 0.5f : 0.0f, 1e-4f);
            }
        }
        EXPECT_EQ(handler->looking(), k.looks);
        EXPECT_FLOAT_EQ(solver->weight, k.looks ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(handler->weight(), solver->weight);
    }
}

TEST(LookAtIKHandler, StartingToMoveEasesTheHeadBack) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(Scene("")));
    auto* solver = w.Get<LookAtIK>("Walker/Model");
    auto* body = w.Get<Rigidbody>("Walker");
    ASSERT_TRUE(solver && body);
    w.Obj("Viewer")->transform().SetPosition(w.Obj("Walker")->transform().position() + Vec3(0, 0, -5));
    w.Frames(40);
    ASSERT_FLOAT_EQ(solver->weight, 1);
    for (int frame = 0; frame < 15; ++frame) {
        body->SetVelocity(Vec3(1, 0, 0));
        w.Frames(1);
    }
    EXPECT_NEAR(solver->weight, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace kh
