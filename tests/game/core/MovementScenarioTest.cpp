// Scenario tests of the father's movement: input scripts played on the MovementTest yard, headless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/IK.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/core/GroundMechanics.h"
#include "game/core/KillPlane.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kWalkSpeed = 3.2f;  // the "Grounded" state's root motion per unit of Forward

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

// The yard loaded headless, the father's parts at hand, and the frame clock the scripts run on:
// a script loaded before frame 0 fires an action at `at` seconds in frame at / frameDt.
class MovementScenario : public ::testing::Test {
protected:
    MovementScenario()
        : engine([this] {
              UseGameTypes();
              Engine::Options o;
              o.dataFolder = data.path();
              o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
              return o;
          }()) {
        std::string error;
        if (!engine.sceneManager().LoadSceneNow("MovementTest", LoadMode::Single, &error)) {
            ADD_FAILURE() << error;
            return;
        }
        father = engine.FindByPath("Father");
        if (!father) return;
        body = father->GetComponent<Rigidbody>();
        anim = father->GetComponent<Animator>();
        ground = father->GetComponent<GroundMechanics>();
        control = father->GetComponent<ControllerInputManager>();
        hub = engine.FindObjectOfType<GameManager>();
    }

    void SetUp() override {
        ASSERT_FALSE(data.path().empty());
        ASSERT_NE(father, nullptr);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(hub, nullptr);
    }

    // Before the first frame: where he stands, facing +Z.
    void Place(Vec3 position) { father->transform().SetPositionAndRotation(position, Quat(1, 0, 0, 0)); }

    void Play(const std::string& name) {
        std::string error;
        const std::string path = std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/movement/" + name;
        ASSERT_TRUE(LoadInputScript(engine, path, error)) << error;
    }

    // Runs frames until `frame` (exclusive), calling `each` after every frame with its number.
    void RunTo(int frame, const std::function<void(int)>& each = {}) {
        for (; frame_ < frame; ++frame_) {
            engine.Frame(frameDt);
            if (each) each(frame_);
        }
    }
    int FrameAt(double seconds) const { return static_cast<int>(std::lround(seconds / frameDt)); }

    Vec3 pos() const { return father->transform().position(); }
    // Heading in degrees from +Z toward +X.
    float yaw() const {
        const Vec3 f = father->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    float forwardParam() const { return anim->GetFloat("Forward"); }

    test::ScratchDir data{"move"};
    Engine engine;
    SceneObject* father = nullptr;
    Rigidbody* body = nullptr;
    Animator* anim = nullptr;
    GroundMechanics* ground = nullptr;
    ControllerInputManager* control = nullptr;
    GameManager* hub = nullptr;
    int frame_ = 0;
    float frameDt = kDt;
};

// ---- Walking and the run toggle ----------------------------------------------------------------

// The positions the script's probe lines logged, in order.
std::vector<Vec3> ProbedPositions(const Log& log) {
    std::vector<Vec3> out;
    for (const LogLine& l : log.Lines()) {
        Vec3 p;
        if (std::sscanf(l.text.c_str(), "probe Father active=true position=(%f, %f, %f)", &p.x, &p.y, &p.z) == 3)
            out.push_back(p);
    }
    return out;
}

TEST_F(MovementScenario, StickForwardWalksAtTheAnimationSpeedAndRunHalvesIt) {
    Play("walk_and_run.json");
    // Probes each second from 1 s; Run is pressed at 2 s and 4 s. Each row is one second between
    // probes, well after the last press, so the damped Forward has settled.
    struct Window {
        int from, to;  // probe indices
        float speed, forwardAmount;
    };
    const Window windows[] = {
        {0, 1, kWalkSpeed, 1.0f},      // 1 s .. 2 s: stick forward
        {2, 3, kWalkSpeed / 2, 0.5f},  // 3 s .. 4 s: after the first press
        {4, 5, kWalkSpeed, 1.0f},      // 5 s .. 6 s: after the second press
    };
    for (const Window& w : windows) {
        RunTo(FrameAt(w.to + 1));  // up to the probe at `to` and the press that may come with it
        SCOPED_TRACE("window " + std::to_string(w.from + 1) + " s .. " + std::to_string(w.to + 1) + " s");
        EXPECT_NEAR(ground->m_ForwardAmount, w.forwardAmount, 1e-4f);
        EXPECT_NEAR(forwardParam(), w.forwardAmount, 0.01f);
        EXPECT_NEAR(glm::length(Flat(body->velocity())), w.speed, 0.02f);
        EXPECT_TRUE(ground->m_IsGrounded);
        EXPECT_TRUE(anim->IsCurrentState(0, "Grounded"));
    }
    RunTo(FrameAt(6) + 1);  // the last probe
    const std::vector<Vec3> probes = ProbedPositions(engine.log());
    ASSERT_EQ(probes.size(), 6u);
    for (const Window& w : windows) {
        const Vec3 step = probes[static_cast<size_t>(w.to)] - probes[static_cast<size_t>(w.from)];
        EXPECT_NEAR(step.z, w.speed, 0.03f) << "metres in the second from probe " << w.from;
        EXPECT_NEAR(step.x, 0, 1e-3f) << "straight ahead, no drift";
        EXPECT_NEAR(probes[static_cast<size_t>(w.to)].y, 0, 1e-3f) << "on the floor";
    }
}

// ---- The wall ahead --------------------------------------------------------------------------

TEST_F(MovementScenario, WallAheadStopsForwardButHeStillTurnsToTheStick) {
    // The wall's near face is at z = 19.75; the forward ray (0.6 long at hip height 0.5) reaches it
    // from z = 19.15, and his capsule (radius 0.3) touches it at z = 19.45.
    constexpr float kWallFace = 19.75f, kRadius = 0.3f;
    Place({0, 0, 17});
    Play("wall_then_turn.json");
    float maxZ = -1e9f, firstBlockedZ = -1;
    const auto watch = [&](int) {
        maxZ = std::max(maxZ, pos().z);
        if (firstBlockedZ < 0 && !ground->CanMoveForward) firstBlockedZ = pos().z;
    };
    RunTo(FrameAt(2.5), watch);  // stick forward the whole time
    EXPECT_NEAR(firstBlockedZ, kWallFace - ground->ForwarCastDistance, 0.07f)
        << "blocked once the ray reaches the wall";
    EXPECT_FALSE(ground->CanMoveForward);
    EXPECT_FLOAT_EQ(ground->m_ForwardAmount, 0);
    EXPECT_LT(forwardParam(), 0.01f) << "Forward has fallen away with nothing ahead to walk into";
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
    EXPECT_LE(maxZ, kWallFace - kRadius + 0.01f) << "never into the wall";
    EXPECT_NEAR(yaw(), 0, 0.1f);

    const float yawBefore = yaw();
    RunTo(FrameAt(3.5), watch);  // stick to the right, along the wall
    EXPECT_GT(yaw() - yawBefore, 60.0f) << "turned toward +X on the spot";
    EXPECT_TRUE(ground->CanMoveForward) << "facing along the wall the way is clear";
    EXPECT_GT(pos().x, 0.5f) << "and he walks along it";
    EXPECT_LE(maxZ, kWallFace - kRadius + 0.01f);
}

// ---- Off the ledge ---------------------------------------------------------------------------

TEST_F(MovementScenario, WalkingOffTheLedgeFallsAndLandsOnTheFloor) {
    // The ledge's top is at y = 1 and its +Z edge at z = 3.
    Place({15, 1, 0});
    Play("ledge_walk_off.json");
    RunTo(FrameAt(0.5));
    EXPECT_TRUE(ground->m_IsGrounded);
    EXPECT_NEAR(pos().y, 1, 0.005f) << "standing on the ledge";

    int leftAt = -1, landedAt = -1;
    float minAirY = 1e9f, fallSpeed = 0;
    RunTo(FrameAt(3.0), [&](int f) {
        if (!ground->m_IsGrounded) {
            if (leftAt < 0) {
                leftAt = f;
                EXPECT_GT(pos().z, 3.0f) << "both rays miss only past the edge";
                EXPECT_FALSE(anim->applyRootMotion) << "the animator's root motion is off in the air";
                EXPECT_EQ(body->constraints() & RigidbodyConstraints::FreezePositionY, 0) << "free to fall";
                EXPECT_EQ(body->constraints() & RigidbodyConstraints::FreezeRotation,
                          RigidbodyConstraints::FreezeRotation);
            }
            minAirY = std::min(minAirY, pos().y);
            fallSpeed = std::max(fallSpeed, -body->velocity().y);
        } else if (leftAt >= 0 && landedAt < 0) {
            landedAt = f;
        }
    });
    ASSERT_GE(leftAt, 0) << "never left the ground";
    ASSERT_GT(landedAt, leftAt) << "never landed";
    EXPECT_LT(minAirY, 0.5f) << "fell through the air";
    EXPECT_GT(fallSpeed, 3.0f);
    // A one-metre drop at twice the world's gravity takes about 0.32 s.
    EXPECT_GE(landedAt - leftAt, 12);
    EXPECT_LE(landedAt - leftAt, 30);
    EXPECT_TRUE(ground->m_IsGrounded);
    EXPECT_NEAR(pos().y, 0, 0.01f) << "on the floor";
    EXPECT_GT(pos().z, 4.0f);
    EXPECT_TRUE(anim->applyRootMotion);
    EXPECT_NE(body->constraints() & RigidbodyConstraints::FreezePositionY, 0) << "held at the ground's height again";
    EXPECT_FALSE(anim->IsCurrentState(0, "Airborne"));
}

// ---- The edge of the world -------------------------------------------------------------------

TEST_F(MovementScenario, TheBoundaryStopsHimBeforeTheYardsEdge) {
    // The north boundary's inner face is at z = 39; the floor ends at z = 40.
    constexpr float kBoundaryFace = 39, kRadius = 0.3f;
    Place({0, 0, 33});
    Play("stick_forward_4s.json");
    float maxZ = -1e9f, minY = 1e9f;
    RunTo(FrameAt(4.0), [&](int) {
        maxZ = std::max(maxZ, pos().z);
        minY = std::min(minY, pos().y);
    });
    EXPECT_GT(maxZ, kBoundaryFace - 1) << "he walked up to it";
    EXPECT_LE(maxZ, kBoundaryFace - kRadius + 0.01f) << "never into it";
    EXPECT_FALSE(ground->CanMoveForward);
    EXPECT_TRUE(ground->m_IsGrounded);
    EXPECT_GT(minY, -0.01f) << "never off the floor";
}

TEST_F(MovementScenario, FallingOutOfTheYardPutsHimBackOnSafeGround) {
    auto* plane = engine.FindObjectOfType<KillPlane>();
    ASSERT_NE(plane, nullptr) << "the yard has a kill plane";
    Place({5, 0, 5});
    RunTo(FrameAt(1.0));  // stands; the spot is sampled as safe
    ASSERT_TRUE(ground->m_IsGrounded);
    const Vec3 safe = pos();
    father->transform().SetPosition({60, -8, 60});  // beyond the floor, falling
    int backAt = -1;
    RunTo(FrameAt(3.0), [&](int f) {
        if (backAt < 0 && plane->putBackCount() == 1) backAt = f;
    });
    ASSERT_GE(backAt, 0) << "he was put back";
    EXPECT_LT(glm::distance(Flat(pos()), Flat(safe)), 0.05f);
    EXPECT_NEAR(pos().y, 0, 0.01f);
    EXPECT_TRUE(ground->m_IsGrounded) << "standing again";
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
    EXPECT_EQ(plane->putBackCount(), 1);
}

// ---- Jumping ---------------------------------------------------------------------------------

TEST_F(MovementScenario, JumpsOnlyFromTheGroundedState) {
    Play("jump_idle_then_walking.json");
    RunTo(FrameAt(0.5));
    ASSERT_TRUE(anim->IsCurrentState(0, "Idle")) << "what the press at 0.5 s meets";
    float maxY = -1e9f;
    RunTo(FrameAt(1.0), [&](int) {
        maxY = std::max(maxY, pos().y);
        EXPECT_TRUE(ground->m_IsGrounded);
    });
    EXPECT_LT(maxY, 1e-3f) << "Jump in Idle does nothing";
    EXPECT_NEAR(body->velocity().y, 0, 1e-4f);

    RunTo(FrameAt(2.0));
    ASSERT_TRUE(anim->IsCurrentState(0, "Grounded")) << "what the press at 2 s meets";
    int leftAt = -1, peakAt = -1, landedAt = -1;
    maxY = -1e9f;
    RunTo(FrameAt(4.0), [&](int f) {
        if (!ground->m_IsGrounded && leftAt < 0) leftAt = f;
        if (pos().y > maxY) maxY = pos().y, peakAt = f;
        if (leftAt >= 0 && landedAt < 0 && ground->m_IsGrounded) landedAt = f;
    });
    EXPECT_EQ(leftAt, FrameAt(2.0)) << "off the ground in the frame of the press";
    EXPECT_GT(maxY, 2.0f) << "rose";
    ASSERT_GT(landedAt, peakAt) << "came down again";
    EXPECT_TRUE(ground->m_IsGrounded);
    EXPECT_NEAR(pos().y, 0, 0.01f);
    EXPECT_TRUE(anim->IsCurrentState(0, "Grounded"));
}

// The ground rays: none in the frame of the jump, a hundredth of a unit each while rising (so the floor
// just left is not found again), and the start values back once he falls.
TEST_F(MovementScenario, RisingShortensTheGroundRaysAndFallingRestoresThem) {
    Play("jump_idle_then_walking.json");
    RunTo(FrameAt(2.0) - 1);
    ASSERT_TRUE(ground->m_IsGrounded);
    const float startDistance = ground->m_OrigGroundCheckDistance;
    const float startOffset = ground->m_OrigGroundCheckOffsetDistance;
    ASSERT_GT(startDistance, 0.01f);
    ASSERT_GT(startOffset, 0.01f);
    ASSERT_FLOAT_EQ(ground->m_GroundCheckDistance, startDistance);
    ASSERT_FLOAT_EQ(ground->m_GroundCheckDistanceOffset, startOffset);
    struct Sample {
        float y, distance, offset;
    };
    std::vector<Sample> air;  // from the frame of the press until he lands
    RunTo(FrameAt(4.0), [&](int) {
        if (!ground->m_IsGrounded)
            air.push_back({pos().y, ground->m_GroundCheckDistance, ground->m_GroundCheckDistanceOffset});
    });
    ASSERT_GT(air.size(), 20u);
    EXPECT_FLOAT_EQ(air[0].distance, 0);
    EXPECT_FLOAT_EQ(air[0].offset, 0);
    size_t peak = 0;
    for (size_t i = 0; i < air.size(); ++i)
        if (air[i].y > air[peak].y) peak = i;
    ASSERT_GT(peak, 5u);
    ASSERT_LT(peak + 5, air.size());
    for (size_t i = 1; i + 2 < peak; ++i) {
        SCOPED_TRACE("rising, airborne frame " + std::to_string(i));
        EXPECT_FLOAT_EQ(air[i].distance, 0.01f);
        EXPECT_FLOAT_EQ(air[i].offset, 0.01f);
    }
    for (size_t i = peak + 2; i < air.size(); ++i) {
        SCOPED_TRACE("falling, airborne frame " + std::to_string(i));
        EXPECT_FLOAT_EQ(air[i].distance, startDistance);
        EXPECT_FLOAT_EQ(air[i].offset, startOffset);
    }
    EXPECT_TRUE(ground->m_IsGrounded);
    EXPECT_FLOAT_EQ(ground->m_GroundCheckDistance, startDistance);
    EXPECT_FLOAT_EQ(ground->m_GroundCheckDistanceOffset, startOffset);
}

// Foot placement is on only while he stands on the ground, nearly still, in any state but "Idle".
TEST_F(MovementScenario, FeetArePlacedOnlyOutOfIdleWhileStandingStill) {
    auto* feet = father->GetComponentInChildren<GrounderIK>(true);
    ASSERT_NE(feet, nullptr);
    RunTo(30);
    ASSERT_TRUE(anim->IsCurrentState(0, "Idle"));
    ASSERT_TRUE(ground->m_IsGrounded);
    EXPECT_FALSE(feet->enabled()) << "standing in Idle";

    // The state changes with the animator's update, after this frame's Move: the next Move sees it.
    anim->Play("Grounded");
    RunTo(frame_ + 2);
    ASSERT_FALSE(anim->IsCurrentState(0, "Idle"));
    ASSERT_LT(glm::length(body->velocity()), 0.1f);
    EXPECT_TRUE(feet->enabled()) << "standing still out of Idle";

    RunTo(frame_ + 60);  // no stick: back to Idle
    ASSERT_TRUE(anim->IsCurrentState(0, "Idle"));
    EXPECT_FALSE(feet->enabled());

    Play("walk_and_run.json");
    const int from = frame_;
    RunTo(frame_ + FrameAt(2.0), [&](int f) {
        if (f > from + FrameAt(1.0) && glm::length(body->velocity()) > 1) {
            ASSERT_FALSE(anim->IsCurrentState(0, "Idle"));
            ASSERT_FALSE(feet->enabled()) << "walking, frame " << f;
        }
    });
}

// The jump's arc and the push forward in the air are the same whatever the frame rate: gravity at
// m_GravityMultiplier times the world's and m_JumpPowerForward m/s² of push.
class JumpAtFrameRate : public MovementScenario, public ::testing::WithParamInterface<int> {};

TEST_P(JumpAtFrameRate, ArcAndAirPushDoNotDependOnTheFrameRate) {
    frameDt = 1.0f / static_cast<float>(GetParam());
    Play("jump_idle_then_walking.json");
    RunTo(FrameAt(2.0));
    ASSERT_TRUE(anim->IsCurrentState(0, "Grounded"));
    float maxY = 0, takeoffSpeed = 0, lastAirSpeed = 0;
    int airFrames = 0;
    RunTo(FrameAt(3.6), [&](int) {
        maxY = std::max(maxY, pos().y);
        if (ground->m_IsGrounded) return;
        if (airFrames++ == 0) takeoffSpeed = body->velocity().z;
        lastAirSpeed = body->velocity().z;
    });
    const float g = -engine.Service<PhysicsWorld>().gravity().y * ground->m_GravityMultiplier;
    const float v0 = ground->m_JumpPower;
    EXPECT_NEAR(maxY, v0 * v0 / (2 * g), 0.1f);
    EXPECT_NEAR(airFrames * frameDt, 2 * v0 / g, 0.06f);
    EXPECT_NEAR((lastAirSpeed - takeoffSpeed) / ((airFrames - 1) * frameDt), ground->m_JumpPowerForward, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Movement, JumpAtFrameRate, ::testing::Values(30, 60, 90),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "fps"; });

// ---- Control taken away ----------------------------------------------------------------------

TEST_F(MovementScenario, WithoutControlHeStandsKinematicAndCannotBePushed) {
    control->CanControl = false;
    Play("stick_forward_4s.json");  // the stick is held forward throughout
    const Vec3 start = pos();
    RunTo(FrameAt(1.0), [&](int) {
        EXPECT_TRUE(body->isKinematic());
        EXPECT_FALSE(body->useGravity());
        EXPECT_LT(glm::length(pos() - start), 1e-5f) << "no movement from the stick";
    });
    EXPECT_FLOAT_EQ(ground->m_ForwardAmount, 0);
    EXPECT_LT(forwardParam(), 1e-3f);
    EXPECT_TRUE(ground->m_IsGrounded);

    // A shove, and a 500 kg crate sliding into him at 8 m/s.
    body->AddForce(Vec3(0, 0, 70 * 10), ForceMode::Impulse);
    SceneObject* crate = engine.CreateObject("Crate");
    crate->transform().SetPosition({0, 0.55f, -2.5f});
    crate->AddComponent<BoxCollider>();
    Rigidbody* crateBody = crate->AddComponent<Rigidbody>();
    crateBody->SetMass(500);
    RunTo(FrameAt(1.0) + 2);  // the crate is in the world
    crateBody->SetVelocity({0, 0, 8});
    float crateReach = -1e9f;
    RunTo(FrameAt(2.5), [&](int) {
        crateReach = std::max(crateReach, crate->transform().position().z);
        EXPECT_LT(glm::length(pos() - start), 1e-4f) << "not moved by the shove or the crate";
    });
    EXPECT_GT(crateReach, start.z - 0.5f - 0.3f - 0.05f) << "the crate did reach him";
    EXPECT_LT(crateReach, start.z - 0.5f - 0.3f + 0.05f) << "and did not pass through him";

    // Put in the air, he stays there: no gravity, and the ground check keeps its last answer.
    SceneObject* spot = engine.CreateObject("Spot");
    spot->transform().SetPosition({5, 3, 5});
    hub->SetPlayerPosition(Ref<SceneObject>(spot));
    RunTo(FrameAt(3.0));
    EXPECT_TRUE(ground->m_IsGrounded);
    EXPECT_NEAR(pos().y, 3, 1e-4f);

    // Control back: a body again, which falls to the floor and stands there.
    hub->SetControlls(true);
    RunTo(FrameAt(3.0) + 3);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(ground->m_IsGrounded);
    RunTo(FrameAt(4.5));
    EXPECT_TRUE(ground->m_IsGrounded);
    EXPECT_NEAR(pos().y, 0, 0.01f);
}

// ---- The ramp --------------------------------------------------------------------------------

// The ramp rises toward +Z from y = 0 at z = -4 to y = 1.5 at z = 4, between x = -17 and -13.
float RampHeight(float z) { return std::clamp((z + 4) * 1.5f / 8, 0.0f, 1.5f); }

class MovementOnTheRamp : public MovementScenario {
protected:
    void ClimbsTheRamp() {
        Place({-15, 0, -6});
        Play("ramp_up.json");
        float worst = 0;
        RunTo(FrameAt(2.8), [&](int) {
            EXPECT_TRUE(ground->m_IsGrounded);
            const Vec3 p = pos();
            // Both rays on the slope: the height follows it.
            if (p.z > -3.5f && p.z < 3.5f) worst = std::max(worst, std::abs(p.y - RampHeight(p.z)));
        });
        EXPECT_GT(pos().z, 2.0f) << "walked up the slope";
        EXPECT_GT(pos().y, 1.0f);
        EXPECT_LT(worst, 0.06f) << "height strayed from the slope";
    }
};

// The scene's capsule ends where the ground rays start (m_GroundCheckDistance above his feet),
// so the rays and the height hold alone decide where he stands on a slope.
TEST_F(MovementOnTheRamp, HeightFollowsTheGroundRaysUpTheSlope) { ClimbsTheRamp(); }

}  // namespace
}  // namespace kh
