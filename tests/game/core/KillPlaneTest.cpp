// The kill plane: whatever falls below it goes back to the last safe ground it stood on, at rest.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/core/GameTypes.h"
#include "game/core/KillPlane.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kGround = 9;

// A 20 x 20 floor with its top at y = 0, on the ground layer, and a kill plane at y = -5.
class KillPlaneTest : public ::testing::Test {
protected:
    KillPlaneTest() {
        UseGameTypes();
        SceneObject* floor = engine.CreateObject("Floor");
        floor->layer = kGround;
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        plane = engine.CreateObject("KillPlane")->AddComponent<KillPlane>();
        plane->Height = -5;
        plane->GroundMask = LayerBit(kGround);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    SceneObject* Watched(const std::string& name, Vec3 at) {
        SceneObject* o = engine.CreateObject(name);
        o->transform().SetPosition(at);
        plane->Targets.push_back(Ref<SceneObject>(o));
        return o;
    }
    Rigidbody* Ball(SceneObject* o) {
        o->AddComponent<SphereCollider>()->SetRadius(0.5f);
        return o->AddComponent<Rigidbody>();
    }
    // Frames until `o` is put back (its count goes up) or `limit` frames pass; the frame count.
    int UntilPutBack(int limit) {
        const int before = plane->putBackCount();
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(kDt);
            if (plane->putBackCount() > before) return i;
        }
        return -1;
    }

    Engine engine;
    KillPlane* plane = nullptr;
};

TEST_F(KillPlaneTest, WhateverFallsBelowGoesBackToItsLastSafeSpotAtRest) {
    struct Case {
        const char* name;
        enum { Dynamic, Kinematic, NoBody } kind;
    };
    const Case cases[] = {{"Ball", Case::Dynamic}, {"Car", Case::Kinematic}, {"Crate", Case::NoBody}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* o = Watched(k.name, {-8, 5, 0});  // starts in the air, far from its safe spot
        Rigidbody* body = nullptr;
        if (k.kind != Case::NoBody) {
            body = Ball(o);
            body->SetKinematic(k.kind == Case::Kinematic);
        }
        Frames(2);
        const Vec3 safe(3, 0.5f, -2);
        o->transform().SetPositionAndRotation(safe, QuatFromEulerDegrees({0, 40, 0}));
        Frames(30);  // stands there through a few checks
        if (body && !body->isKinematic()) {
            ASSERT_NEAR(o->transform().position().y, 0.5f, 0.02f) << "resting on the floor";
        }
        const Vec3 rested = o->transform().position();

        o->transform().SetPosition({40, -20, 0});  // off the world and below the plane
        if (body && !body->isKinematic()) body->SetVelocity({4, -30, 2});
        const int logged = static_cast<int>(engine.log().Lines().size());
        ASSERT_GT(UntilPutBack(3), 0) << "put back at the next step";
        EXPECT_NEAR(glm::distance(o->transform().position(), rested), 0, 0.02f);
        EXPECT_NEAR(glm::degrees(glm::eulerAngles(o->transform().rotation()).y), 40, 0.5f);
        if (body && !body->isKinematic()) {
            EXPECT_NEAR(glm::length(body->velocity()), 0, 0.2f) << "at rest, bar one step of gravity";
            EXPECT_LT(glm::length(body->angularVelocity()), 1e-3f);
        }
        int lines = 0;
        for (size_t i = static_cast<size_t>(logged); i < engine.log().Lines().size(); ++i)
            if (engine.log().Lines()[i].text.find("KillPlane: '" + std::string(k.name) + "' fell to") == 0) ++lines;
        EXPECT_EQ(lines, 1) << "one log line";
        Frames(60);
        EXPECT_NEAR(glm::distance(o->transform().position(), rested), 0, 0.02f) << "and stays there";
        o->SetActive(false);  // out of the next case's way
    }
    EXPECT_EQ(plane->putBackCount(), 3);
}

TEST_F(KillPlaneTest, ASpotNearTheEdgeIsNotSafeSoARollOffGoesFurtherBack) {
    SceneObject* o = Watched("Ball", {0, 0.5f, 0});
    Rigidbody* body = Ball(o);
    Frames(30);                                   // safe in the middle
    o->transform().SetPosition({9.8f, 0.5f, 0});  // on the floor, 0.2 from its edge
    Frames(30);
    ASSERT_NEAR(o->transform().position().x, 9.8f, 0.05f) << "still standing near the edge";
    body->SetVelocity({3, 0, 0});  // rolls off and falls
    ASSERT_GT(UntilPutBack(240), 0) << "fell below the plane";
    EXPECT_NEAR(o->transform().position().x, 0, 0.02f) << "back in the middle, not at the edge";
    EXPECT_NEAR(o->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(body->velocity()), 0, 0.2f);
}

TEST_F(KillPlaneTest, UntilItHasStoodOnSafeGroundAnObjectGoesBackToWhereItStarted) {
    SceneObject* o = Watched("Ball", {30, 2, 0});  // starts above nothing
    Ball(o);
    ASSERT_GT(UntilPutBack(240), 0);
    EXPECT_NEAR(glm::distance(o->transform().position(), Vec3(30, 2, 0)), 0, 0.2f);
}

TEST_F(KillPlaneTest, PuttingBackAMissingTargetIsLoggedAndSkipped) {
    Watched("Ball", {0, 0.5f, 0});
    plane->Targets.push_back({});  // a target that was never set
    Frames(2);
    plane->PutBack(5);
    plane->PutBack(-1);
    plane->PutBack(1);
    EXPECT_TRUE(engine.log().ContainsSubstring("KillPlane.PutBack: no target 5 (it has 2)"));
    EXPECT_TRUE(engine.log().ContainsSubstring("KillPlane.PutBack: no target -1"));
    EXPECT_TRUE(engine.log().ContainsSubstring("target 1 is not set"));
    EXPECT_EQ(plane->putBackCount(), 0);
}

}  // namespace
}  // namespace kh
