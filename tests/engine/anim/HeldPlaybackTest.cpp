// Animator playback held almost still and released again, as a workout drives it: events once per
// crossing at any speed and frame rate, no jump in pose when the speed changes, and limbs that move.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Engine.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using test::Probe;

// One looping 1.2 s rep with its event late in the clip, and a swinging, moving limb.
constexpr const char* kRep = R"({
  "layers": [ { "states": [
    { "name": "Rep", "length": 1.2, "loop": true,
      "events": [ { "time": 1.14, "call": "Add", "arg": 1 } ],
      "pose": { "Arm": { "axis": [1, 0, 0], "amplitude": 40, "frequency": 1, "phase": 0 },
                "Hips": { "axis": [1, 0, 0], "amplitude": 0, "offset": [0, -0.2, 0], "bias": 1, "phase": 0.75 } } }
  ] } ] })";

class HeldPlayback : public ::testing::Test, protected test::TestTypesFirst {
protected:
    test::TempContent content;
    Engine engine{content.options()};
    Animator* animator = nullptr;
    Probe* probe = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* hips = nullptr;

    // A fresh body for each case of a table; the last one goes first.
    void SetUp() override {
        std::filesystem::create_directories(content.root() + "/animators");
        std::ofstream(content.root() + "/animators/Rep.json") << kRep;
        if (animator) engine.DestroyImmediate(&animator->object());
        SceneObject* body = engine.CreateObject("Body");
        arm = engine.CreateObject("Arm", body);
        hips = engine.CreateObject("Hips", body);
        hips->transform().SetLocalPosition({0, 1, 0});
        animator = body->AddComponent<Animator>();
        animator->controller = "Rep";
        probe = body->AddComponent<Probe>();
    }
    float ArmDegrees() const {
        const Quat q = arm->transform().localRotation();
        return glm::degrees(2 * std::atan2(q.x, q.w));
    }
};

// Crossings of clip time 1.14 (of 1.2) in [0, clip seconds played).
int ExpectedReps(double clipSeconds) {
    const double loops = clipSeconds / 1.2;
    return loops < 0.95 ? 0 : static_cast<int>(std::floor(loops - 0.95)) + 1;
}

TEST_F(HeldPlayback, ARepFiresOncePerCycleAtAnyTapRateAndFrameRate) {
    // A workout holds the clip at 5 % speed on a 0.3 s tick and a tap sets it back to full speed.
    struct Case {
        const char* name;
        int fps;
        double tapEvery;  // seconds; 0: never tapped
        bool expectReps;
    };
    const Case cases[] = {
        {"no taps at 60 fps: barely moves, no rep", 60, 0, false},
        {"no taps at 30 fps", 30, 0, false},
        {"slow taps at 60 fps", 60, 0.9, true},
        {"slow taps at 30 fps", 30, 0.9, true},
        {"fast taps at 60 fps", 60, 0.1, true},
        {"fast taps at 30 fps", 30, 0.1, true},
        {"a tap every frame at 60 fps", 60, 1.0 / 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const float dt = 1.0f / static_cast<float>(c.fps);
        double played = 0;  // clip seconds, summed as the animator is asked to step
        double nextTick = 0.3, nextTap = c.tapEvery;
        const int frames = 12 * c.fps;
        for (int i = 0; i < frames; ++i) {
            const double now = i * static_cast<double>(dt);
            if (now + 1e-9 >= nextTick) {
                animator->speed = 0.05f;
                nextTick += 0.3;
            }
            if (c.tapEvery > 0 && now + 1e-9 >= nextTap) {
                animator->speed = 1;
                nextTap += c.tapEvery;
            }
            played += static_cast<double>(dt * animator->speed);
            engine.Frame(dt);
        }
        EXPECT_EQ(probe->added, ExpectedReps(played)) << "clip seconds played: " << played;
        if (c.expectReps) EXPECT_GT(probe->added, 2);
        else EXPECT_EQ(probe->added, 0);
    }
}

TEST_F(HeldPlayback, StepsOfAnySizeCountEachCrossingOnce) {
    struct Case {
        const char* name;
        float dt, speed;
        int frames, reps;
    };
    const Case cases[] = {
        {"a step of exactly one clip crosses once a step", 1.2f, 1, 5, 5},
        {"three and a half clips in one step", 4.2f, 1, 1, 3},
        {"held at 5 % in 1 ms steps for a whole clip", 0.001f, 0.05f, 24000, 1},
        {"uneven 7 ms steps through five clips", 0.007f, 1, 857, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        animator->speed = c.speed;
        engine.Frame(0);  // binds the controller
        // Straight to the animator: the engine caps a frame's time far below these long steps.
        for (int i = 0; i < c.frames; ++i) animator->Evaluate(c.dt);
        EXPECT_EQ(probe->added, c.reps);
    }
}

TEST_F(HeldPlayback, ChangingTheSpeedMidCycleKeepsThePose) {
    for (int i = 0; i < 3; ++i) engine.Frame(0.1f);  // a quarter into the clip: the arm at the top of its swing
    EXPECT_NEAR(ArmDegrees(), 40, 0.01f);
    const float before = ArmDegrees();
    animator->speed = 0.05f;
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(ArmDegrees(), before, 0.01f) << "slowing down holds the pose where it was";
    const float held = ArmDegrees();
    animator->speed = 1;
    engine.Frame(1.0f / 60);
    // At most one full-speed frame of swing: 40° × 2π / 1.2 s per second at the steepest.
    EXPECT_LT(std::abs(ArmDegrees() - held), 40 * 6.2832f / 1.2f / 60 + 0.01f) << "speeding up moves on from there";
}

TEST_F(HeldPlayback, AnOffsetMovesTheLimbAlongTheWaveAndItReturnsWhenTheControllerGoes) {
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(0.1f);
    };
    run(6);  // half-way: bias 1 and phase 0.75 put the wave at its full 2 × offset
    EXPECT_NEAR(hips->transform().localPosition().y, 1 - 0.4f, 1e-4f);
    run(6);  // back at the start of the cycle
    EXPECT_NEAR(hips->transform().localPosition().y, 1, 1e-4f);
    run(3);
    EXPECT_NEAR(hips->transform().localPosition().y, 1 - 0.2f, 1e-4f);
    animator->SetController("");
    EXPECT_NEAR(hips->transform().localPosition().y, 1, 1e-6f) << "the limb goes back where it stood";
    EXPECT_EQ(engine.log().Lines().size(), 0u);
}

}  // namespace
}  // namespace kh
