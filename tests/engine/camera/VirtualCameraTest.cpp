// Virtual cameras: the brain's choice and blends, noise, orbit rigs, the phase the brain runs in and the car's chase
// rig.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/VehicleCamera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Compares component by component. A failure is reported at these lines and not at the caller's,
// so the loops that use it add SCOPED_TRACE to tell their cases apart.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A world with a lens and a brain on one object. The engine is a member and so exists before the
// constructor body runs; the types are registered there ahead of the first AddComponent. The raw
// pointers are borrowed from the engine, and the fixture deletes none of them.
struct CameraWorld : ::testing::Test {
    CameraWorld() {
        UseEngineTypes();
        SceneObject* o = engine.CreateObject("Main Camera");
        lens = o->AddComponent<Camera>();
        brain = o->AddComponent<CameraBrain>();
    }
    // Adds a camera that is enabled at once, so the order of Add calls is the activation order
    // that decides ties. The priority is written after the component exists, which works because
    // the brain compares priorities when it steps.
    VirtualCamera* Add(const char* name, int priority, Vec3 at = Vec3(0), float fov = 60) {
        SceneObject* o = engine.CreateObject(name);
        o->transform().SetPosition(at);
        auto* v = o->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->fieldOfView = fov;
        return v;
    }
    Engine engine;
    Camera* lens = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraWorld, HighestPriorityWinsAndTiesGoToTheMostRecentlyActivated) {
    struct Case {
        const char* what;
        int a, b, c;  // priorities, enabled in the order a, b, c
        char winner;
    };
    const Case cases[] = {
        {"highest alone", 5, 20, 10, 'b'},         {"highest first enabled", 30, 20, 10, 'a'},
        {"tie goes to the later", 10, 10, 5, 'b'}, {"three-way tie", 7, 7, 7, 'c'},
        {"negative priorities", -3, -1, -2, 'b'},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        VirtualCamera* a = Add("a", k.a);
        VirtualCamera* b = Add("b", k.b);
        VirtualCamera* c = Add("c", k.c);
        // A step of zero seconds is enough to make the choice; no blend has to advance for
        // ActiveVirtualCamera to change.
        brain->Step(0);
        VirtualCamera* want = k.winner == 'a' ? a : k.winner == 'b' ? b : c;
        EXPECT_EQ(brain->ActiveVirtualCamera(), want);
        // Cameras left over would compete in the next case: the 30 of "highest first enabled"
        // would beat all three tens and fives of the tie after it.
        for (VirtualCamera* v : {a, b, c}) engine.Destroy(&v->object());
        engine.Frame(0);  // flush the destroys
    }
}

// With equal priorities b wins as the later one. Switching a off and on renews its activation and
// puts it in front; Prioritize then does the same for b without switching it off.
TEST_F(CameraWorld, ReenablingOrPrioritizingMovesACameraToTheFrontOfItsTie) {
    VirtualCamera* a = Add("a", 10);
    VirtualCamera* b = Add("b", 10);
    brain->Step(0);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    a->SetEnabled(false);
    a->SetEnabled(true);
    brain->Step(0);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    b->Prioritize();
    brain->Step(0);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
}

TEST_F(CameraWorld, AReleasedCameraHandsBack) {
    VirtualCamera* home = Add("home", 10, Vec3(1, 2, 3));
    VirtualCamera* shot = Add("shot", 20, Vec3(9, 9, 9));
    // With a cut the position after a single step is exactly the chosen camera's; the default
    // blend could still be on its way there.
    brain->defaultBlend.style = CameraBlendStyle::Cut;
    brain->Step(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), shot);
    // Writing the field is all it takes: 0 is below home's 10, and the next step compares again.
    shot->priority = 0;  // released
    brain->Step(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), home);
    ExpectNear(brain->transform().position(), Vec3(1, 2, 3));

    // Disabled or destroyed, a camera drops out of the choice too.
    shot->priority = 50;
    brain->Step(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), shot);
    // This switches off the whole object, not the component, and the camera must leave the choice
    // all the same. Its priority of 50 stays, so it wins again as soon as the object is active.
    shot->object().SetActive(false);
    brain->Step(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), home);
    shot->object().SetActive(true);
    brain->Step(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), shot);
    engine.Destroy(&shot->object());
    engine.Frame(0);
    brain->Step(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), home);
}

// EaseInOut is 3t² - 2t³: at a quarter that is 0.1875 - 0.03125 = 0.15625. Custom samples are
// spread evenly over 0..1 with straight lines between them, so {0, 0.8, 1} gives 0.4 at a quarter,
// halfway to the middle sample. A custom curve need not end at 1, as the flat one shows.
TEST(CameraBlend, StylesAtStartHalfAndEnd) {
    struct Case {
        CameraBlendStyle style;
        std::vector<float> curve;
        float atStart, atQuarter, atHalf, atEnd;
    };
    const Case cases[] = {
        {CameraBlendStyle::Cut, {}, 1, 1, 1, 1},
        {CameraBlendStyle::Linear, {}, 0, 0.25f, 0.5f, 1},
        {CameraBlendStyle::EaseInOut, {}, 0, 0.15625f, 0.5f, 1},
        {CameraBlendStyle::Custom, {0, 0.8f, 1}, 0, 0.4f, 0.8f, 1},
        {CameraBlendStyle::Custom, {0.2f, 0.2f}, 0.2f, 0.2f, 0.2f, 0.2f},  // flat curve
        {CameraBlendStyle::Custom, {}, 0, 0.25f, 0.5f, 1},                 // no samples: linear
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.style));
        CameraBlend b;
        b.style = k.style;
        b.curve = k.curve;
        EXPECT_NEAR(b.Evaluate(0), k.atStart, 1e-5f);
        EXPECT_NEAR(b.Evaluate(0.25f), k.atQuarter, 1e-5f);
        EXPECT_NEAR(b.Evaluate(0.5f), k.atHalf, 1e-5f);
        EXPECT_NEAR(b.Evaluate(1), k.atEnd, 1e-5f);
        EXPECT_NEAR(b.Evaluate(-1), k.atStart, 1e-5f);  // out of range clamps
        EXPECT_NEAR(b.Evaluate(2), k.atEnd, 1e-5f);
    }
    CameraBlend ease;
    ease.style = CameraBlendStyle::EaseInOut;
    // The ease is symmetric about its middle, so the values at t and 1 - t add up to 1: at 0.1 and
    // 0.9 they are 0.028 and 0.972.
    for (float t : {0.1f, 0.2f, 0.35f, 0.45f}) EXPECT_NEAR(ease.Evaluate(t) + ease.Evaluate(1 - t), 1, 1e-5f) << t;
}

// One second of blend from x = 0 with 60 degrees to x = 10 with 40, so halfway means x = 5 and 50
// degrees. A cut is at the end from the first step and does not count as blending.
TEST_F(CameraWorld, TheBrainBlendsPositionAndLensOverTheBlendTime) {
    struct Case {
        CameraBlendStyle style;
        Vec3 atHalf;
        float fovAtHalf;
        bool blendingAtHalf;
    };
    const Case cases[] = {
        {CameraBlendStyle::Cut, Vec3(10, 0, 0), 40, false},
        {CameraBlendStyle::Linear, Vec3(5, 0, 0), 50, true},
        {CameraBlendStyle::EaseInOut, Vec3(5, 0, 0), 50, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.style));
        brain->defaultBlend.style = k.style;
        brain->defaultBlend.time = 1;
        VirtualCamera* from = Add("from", 10, Vec3(0), 60);
        brain->Step(0.1f);  // the first camera is shown at once
        ExpectNear(brain->transform().position(), Vec3(0));
        EXPECT_FALSE(brain->IsBlending());
        VirtualCamera* to = Add("to", 20, Vec3(10, 0, 0), 40);
        // The step that notices the switch adds nothing to the blend. If its 0.1 s counted, the
        // linear case would stand at x = 6 after the next half second, not at 5.
        brain->Step(0.1f);  // the switch: blend at 0
        EXPECT_EQ(brain->ActiveVirtualCamera(), to);
        ExpectNear(brain->transform().position(), k.style == CameraBlendStyle::Cut ? Vec3(10, 0, 0) : Vec3(0));
        brain->Step(0.5f);
        ExpectNear(brain->transform().position(), k.atHalf);
        EXPECT_NEAR(lens->fieldOfView, k.fovAtHalf, 1e-4f);
        EXPECT_EQ(brain->IsBlending(), k.blendingAtHalf);
        // The two half seconds add up to the full blend time; the brain then reports that it is
        // done, and the lens holds the new camera's field of view.
        brain->Step(0.5f);
        ExpectNear(brain->transform().position(), Vec3(10, 0, 0));
        EXPECT_NEAR(lens->fieldOfView, 40, 1e-4f);
        EXPECT_FALSE(brain->IsBlending());
        // Both have to go, as the 20 of "to" would outrank the next case's "from" and be shown in
        // its place.
        engine.Destroy(&from->object());
        engine.Destroy(&to->object());
        engine.Frame(0);
        brain->SetEnabled(false);  // start the next case without a shown camera
        brain->SetEnabled(true);
    }
}

TEST(VirtualCameraNoise, GradientNoiseIsSmoothBoundedAndSeeded) {
    // Starts at the value for x = 0, which is also the loop's first sample, so the first
    // difference is zero.
    float prev = GradientNoise1D(7, 0);
    bool differs = false;
    // Steps of 0.01 up to x = 20 take the check through twenty lattice cells and over the joins
    // between them, where a jump would show.
    for (int i = 0; i <= 2000; ++i) {
        const float x = static_cast<float>(i) * 0.01f;
        const float n = GradientNoise1D(7, x);
        ASSERT_LE(std::abs(n), 1.0f) << x;
        EXPECT_LT(std::abs(n - prev), 0.1f) << x;  // no jumps between close samples
        prev = n;
        // One clearly different sample is enough to show that the seed matters. Whole numbers
        // could not show it, since the noise is zero there.
        if (std::abs(n - GradientNoise1D(8, x)) > 1e-3f) differs = true;
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(GradientNoise1D(7, 3), 0);  // zero on the lattice
    // A NaN coordinate gives 0, where plain arithmetic would pass the NaN on into the result.
    EXPECT_EQ(GradientNoise1D(7, NAN), 0);
}

// Either gain at zero means no motion at all: an amplitude of 0.5 with frequency 0 must stay as
// still as amplitude 0.
TEST_F(CameraWorld, NoiseIsOffAtZeroGainsAndBoundedByTheAmplitude) {
    struct Case {
        float amplitude, frequency;
        bool moves;
    };
    const Case cases[] = {{0, 0, false}, {0, 5, false}, {0.5f, 0, false}, {0.5f, 2, true}, {2, 10, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.amplitude);
        SCOPED_TRACE(k.frequency);
        VirtualCamera* v = Add("shaky", 10, Vec3(3, 4, 5));
        v->noiseAmplitudeGain = k.amplitude;
        v->noiseFrequencyGain = k.frequency;
        float most = 0;
        float mostTurn = 0;
        // 300 updates of 1/30 s are ten seconds, time enough for the noise to wander away from
        // zero. UpdateState is called directly, so no brain or blend takes part.
        for (int i = 0; i < 300; ++i) {
            v->UpdateState(1.0f / 30);
            const Vec3 d = v->state().position - Vec3(3, 4, 5);
            most = std::max({most, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
            mostTurn = std::max(mostTurn, glm::degrees(glm::angle(v->state().rotation)));
        }
        // A moving camera has to leave its place by more than a twentieth of the amplitude, 0.025
        // for 0.5, and stay within the amplitude on each axis. Three axes turned by up to 2
        // degrees combine to at most about 3.46.
        if (k.moves) {
            EXPECT_GT(most, 0.05f * k.amplitude);
            EXPECT_LE(most, k.amplitude + 1e-4f);
            EXPECT_LE(mostTurn, std::sqrt(3.0f) * k.amplitude + 1e-3f);  // each axis within the amplitude
        } else {
            // The position has to be exactly the base one, while the angle comes out of
            // trigonometric functions and gets a small tolerance.
            EXPECT_EQ(most, 0);
            EXPECT_NEAR(mostTurn, 0, 1e-3f);
        }
        engine.Destroy(&v->object());
        engine.Frame(0);
    }
}

TEST_F(CameraWorld, OrbitPositionFollowsTheAxesBetweenTheRigs) {
    SceneObject* target = engine.CreateObject("target");
    target->transform().SetPosition(Vec3(1, 0, 2));
    auto* orbit = engine.CreateObject("orbit")->AddComponent<OrbitCamera>();
    // The first two numbers are the ring's height and radius, so the rings stand at heights 4, 2
    // and 0 with radii 2, 4 and 1.
    orbit->topRig = {4, 2, {}};
    orbit->middleRig = {2, 4, {}};
    orbit->bottomRig = {0, 1, {}};
    orbit->follow = target;
    // With no speed, input cannot turn the axes away from the values the cases set by hand.
    orbit->xAxis.maxSpeed = 0;
    orbit->yAxis.maxSpeed = 0;
    struct Case {
        float x, y;
        Vec3 offset;  // from the target
    };
    // x turns the heading in degrees and the camera sits on the far side of it; y goes from the
    // bottom ring at 0 over the middle at 0.5 to the top at 1. At y = 0.25 the height is (0 + 2) /
    // 2 = 1 and the radius (1 + 4) / 2 = 2.5. A turn of 450 is the same as 90.
    const Case cases[] = {
        {0, 0.5f, {0, 2, -4}},      // behind, middle ring
        {90, 1, {-2, 4, 0}},        // a quarter round, top ring
        {180, 0, {0, 0, 1}},        // in front, bottom ring
        {0, 0.25f, {0, 1, -2.5f}},  // halfway bottom to middle
        {0, 0.75f, {0, 3, -3}},     // halfway middle to top
        {-90, 2, {2, 4, 0}},        // wraps round; y clamps to the top
        {450, -1, {-1, 0, 0}},      // past a full turn; y clamps to the bottom
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        SCOPED_TRACE(k.y);
        orbit->xAxis.value = k.x;
        orbit->yAxis.value = k.y;
        orbit->UpdateState(0.1f);
        ExpectNear(orbit->state().position, Vec3(1, 0, 2) + k.offset);
        // Wherever it stands, the camera has to look straight at the target, so its forward is
        // compared with the direction between the two.
        const Vec3 toTarget = glm::normalize(Vec3(1, 0, 2) - orbit->state().position);
        ExpectNear(orbit->state().rotation * kForward, toTarget);
    }
    // Input turns the axis at its speed.
    orbit->xAxis.value = 0;
    orbit->xAxis.maxSpeed = 100;
    // Half input at 100 degrees a second for 0.2 s turns the axis by 0.5 * 100 * 0.2 = 10 degrees.
    orbit->xAxis.inputValue = 0.5f;
    orbit->UpdateState(0.2f);
    EXPECT_NEAR(orbit->xAxis.value, 10, 1e-4f);
}

TEST_F(CameraWorld, TheBrainRunsInTheChosenPhase) {
    struct Case {
        CameraUpdateMethod method;
        bool movedByPhysicsStep;
        bool movedByLate;
    };
    const Case cases[] = {
        {CameraUpdateMethod::PhysicsStep, true, true},
        {CameraUpdateMethod::LateFrame, false, true},
        {CameraUpdateMethod::Automatic, false, true},
    };
    const Case* current = nullptr;
    bool seenInStep = false, seenInLate = false;
    auto there = [this] { return glm::length(brain->transform().position() - Vec3(5, 0, 0)) < 1e-4f; };
    // The two systems look at the brain from inside the phases and note whether it already stands
    // at the camera. They skip frames without a current case, so the clean-up frames do not
    // overwrite an answer.
    engine.AddSystem(Phase::PhysicsStep, [&](Engine&) {
        if (current) seenInStep = there();
    });
    engine.AddSystem(Phase::Late, [&](Engine&) {
        if (current) seenInLate = there();
    });
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.method));
        brain->updateMethod = k.method;
        // Back to the origin, or the pose left by the case before would count as having moved.
        brain->transform().SetPosition(Vec3(0));
        VirtualCamera* v = Add("v", 10, Vec3(5, 0, 0));
        current = &k;
        // A frame as long as the fixed step gives the physics phase a step to run in. The first
        // camera is shown at once, so one frame suffices to arrive.
        engine.Frame(engine.time().fixedDeltaTime);
        current = nullptr;
        EXPECT_EQ(seenInStep, k.movedByPhysicsStep);
        EXPECT_EQ(seenInLate, k.movedByLate);
        engine.Destroy(&v->object());
        engine.Frame(0);
        brain->SetEnabled(false);
        brain->SetEnabled(true);
    }
}

// ---- The car's chase rig ----------------------------------------------------------------------

// A car and its camera with the chase rig; the rig is switched on by the caller.
struct ChaseRig {
    SceneObject* car = nullptr;
    VirtualCamera* cam = nullptr;
    VehicleCamera* chase = nullptr;

    // The chase component comes up enabled, so it is switched off again before it has a target.
    // The caller poses the car first and then enables the rig, which makes it snap to that pose.
    explicit ChaseRig(Engine& engine, int priority = 20) {
        car = engine.CreateObject("Car");
        SceneObject* o = engine.CreateObject("CarCam");
        cam = o->AddComponent<VirtualCamera>();
        cam->priority = priority;
        chase = o->AddComponent<VehicleCamera>();
        chase->SetEnabled(false);
        chase->target = Ref<SceneObject>(car);
    }
    // Where the rig settles for the car's pose: behind along its heading, up by its height.
    Vec3 Behind() const {
        const Transform& t = car->transform();
        // Worked out from the car's pose at the time of the call and the rig's own distance and
        // height, so it holds for whatever pose the car has.
        return t.position() - t.forward() * chase->distance + Vec3(0, chase->height, 0);
    }
};

TEST_F(CameraWorld, TheChaseRigSnapsBehindTheCarWhenEnabledThenCatchesUpSmoothly) {
    ChaseRig rig(engine);
    rig.car->transform().SetPosition(Vec3(10, 0, 5));
    rig.car->transform().SetEulerAngles(Vec3(0, 90, 0));  // heading +X
    rig.chase->SetEnabled(true);
    // No frame has run, so the snap happens inside SetEnabled. The rig sits 7 behind along +X, 10
    // - 7 = 3, and 2.6 up.
    ExpectNear(rig.cam->transform().position(), Vec3(3, 2.6f, 5));
    // The rig looks at a point lookAhead in front of the car, not at the car itself.
    const Vec3 aim = Vec3(10, 0, 5) + Vec3(1, 0, 0) * rig.chase->lookAhead;
    ExpectNear(rig.cam->transform().forward(), glm::normalize(aim - Vec3(3, 2.6f, 5)));

    // The car jumps 10 m ahead: one frame covers a part of the way, a few seconds all of it.
    rig.car->transform().SetPosition(Vec3(20, 0, 5));
    engine.Frame(1.0f / 60);
    const float covered = rig.cam->transform().position().x - 3;
    // Exponential catch-up: in dt seconds it covers 1 - exp(-damping * dt) of the remaining way.
    // That form is what makes the path nearly independent of the frame rate.
    EXPECT_NEAR(covered, 10 * (1 - std::exp(-rig.chase->positionDamping / 60)), 1e-3f);
    for (int i = 0; i < 180; ++i) engine.Frame(1.0f / 60);
    ExpectNear(rig.cam->transform().position(), rig.Behind(), 1e-3f);

    // Switched off, it stays where it was left; switched on again, it snaps.
    rig.chase->SetEnabled(false);
    rig.car->transform().SetPosition(Vec3(-40, 0, 0));
    rig.car->transform().SetEulerAngles(Vec3(0, 180, 0));
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
    // It had settled at 20 - 7 = 13 behind the car's former place, and half a second of frames
    // while switched off must not move it.
    ExpectNear(rig.cam->transform().position(), Vec3(13, 2.6f, 5), 1e-3f);
    rig.chase->SetEnabled(true);
    // Heading 180 is -Z, so behind the car is z = 0 + 7, reached again without a frame in between.
    ExpectNear(rig.cam->transform().position(), Vec3(-40, 2.6f, 7));

    // Without a car it does nothing.
    rig.chase->target.Reset();
    engine.Frame(1.0f / 60);
    ExpectNear(rig.cam->transform().position(), Vec3(-40, 2.6f, 7));
}

// The car drives a circle at 8 m/s for three seconds; the rig's path and what the brain shows,
// sampled every 1/30 s.
struct ChaseRun {
    // Entries with the same index belong to the same moment at any frame rate, which lets two runs
    // be compared item by item.
    std::vector<Vec3> rig, shown;
};

// Builds a world of its own, so two runs share no state. The frame rate has to be a multiple of
// 30: samples fall every fps / 30 frames, and a rate below 30 would make that zero and the
// remainder below undefined.
ChaseRun DriveAt(int fps) {
    Engine engine;
    SceneObject* o = engine.CreateObject("Main Camera");
    o->AddComponent<Camera>();
    auto* brain = o->AddComponent<CameraBrain>();  // steps before the rig that comes later
    brain->defaultBlend.style = CameraBlendStyle::Cut;
    ChaseRig rig(engine);
    // 8 m/s on a 20 m circle is 0.4 radians a second, so three seconds cover 1.2 radians, about 69
    // degrees.
    constexpr float kRadius = 20, kSpeed = 8;
    auto place = [&](double t) {
        const float a = static_cast<float>(t) * kSpeed / kRadius;
        rig.car->transform().SetPosition(Vec3(kRadius * std::sin(a), 0, kRadius * std::cos(a)));
        // At angle a the car stands at (sin a, cos a) times the radius and moves along (cos a,
        // -sin a), which is a yaw of a + 90 degrees.
        rig.car->transform().SetEulerAngles(Vec3(0, glm::degrees(a) + 90, 0));  // along the circle
    };
    place(0);
    // Enabled once the car is on the circle, so the rig snaps to the same start at any frame rate.
    rig.chase->SetEnabled(true);
    ChaseRun run;
    const float dt = 1.0f / static_cast<float>(fps);
    const int perSample = fps / 30;
    for (int frame = 1; frame <= 3 * fps; ++frame) {
        // The time comes from the frame number and not from a running sum, which keeps rounding
        // from piling up and the runs in step. The car is placed before the frame so that the rig
        // follows this frame's pose.
        place(frame * static_cast<double>(dt));
        engine.Frame(dt);
        if (frame % perSample) continue;
        run.rig.push_back(rig.cam->transform().position());
        run.shown.push_back(brain->transform().position());
    }
    return run;
}

TEST(VehicleCamera, TheSamePathAtThirtyAndSixtyFramesASecondAndTheBrainShowsItTheSameFrame) {
    UseEngineTypes();
    const ChaseRun slow = DriveAt(30);
    const ChaseRun fast = DriveAt(60);
    // Three seconds at 30 samples each make 90 entries; the loop below indexes all four lists by
    // the size of this one.
    ASSERT_EQ(slow.rig.size(), 90u);
    ASSERT_EQ(fast.rig.size(), 90u);
    float most = 0;
    for (size_t i = 0; i < slow.rig.size(); ++i) {
        most = std::max(most, glm::distance(slow.rig[i], fast.rig[i]));
        // The brain shows the rig where it is this frame, not where it was the frame before.
        ExpectNear(slow.shown[i], slow.rig[i], 1e-4f);
        ExpectNear(fast.shown[i], fast.rig[i], 1e-4f);
    }
    // Centimetres apart, where a catch-up by a fixed share of each frame would be about a metre off.
    EXPECT_LT(most, 0.1f);
}

TEST(VirtualCameraTypes, InstallingTwiceIsHarmless) {
    UseEngineTypes();
    Registry().Install<VirtualCameraTypes>();
    const TypeInfo* orbit = Registry().Find("OrbitCamera");
    // Stops the test here if the type is gone, since the next line dereferences it.
    ASSERT_NE(orbit, nullptr);
    EXPECT_TRUE(orbit->IsA(Registry().Find("VirtualCamera")));
    EXPECT_NE(Registry().Find("CameraBrain"), nullptr);
}

// Takes scene text the whole way: parse, build the objects, activate them in a scene, then step
// the brain. The fields must arrive as enum values, curve samples, nested rig and axis members and
// an object reference.
TEST(VirtualCameraTypes, SceneDataSetsTheBlendRigsAndAxes) {
    UseEngineTypes();
    Engine engine;
    SceneDocument doc;
    doc.path = "cameras";
    doc.text = R"({"objects":[
        {"id":"hero","name":"Hero","transform":{"position":[0,0,0]}},
        {"name":"Main","components":[{"type":"Camera"},{"type":"CameraBrain","fields":{
            "updateMethod":"PhysicsStep",
            "defaultBlend":{"style":"Custom","time":0.5,"curve":[0,0.3,1]}}}]},
        {"name":"Orbit","components":[{"type":"OrbitCamera","fields":{
            "priority":12,"follow":"#hero","fieldOfView":45,
            "topRig":{"height":5,"radius":1},"xAxis":{"value":90,"inputAxisName":"Mouse X","maxSpeed":200}}}]}]})";
    std::string error;
    ASSERT_TRUE(ParseSceneText(doc, error)) << error;
    std::vector<SceneObject*> roots;
    ASSERT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
    // The built roots are handed to a scene here, and the lookups by path below come after it.
    engine.ActivateStagedRoots(*engine.CreateScene("Cameras"), roots);
    auto* brain = engine.FindByPath("Main")->GetComponent<CameraBrain>();
    auto* orbit = engine.FindByPath("Orbit")->GetComponent<OrbitCamera>();
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(brain->updateMethod, CameraUpdateMethod::PhysicsStep);
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::Custom);
    EXPECT_EQ(brain->defaultBlend.curve.size(), 3u);
    EXPECT_EQ(orbit->priority, 12);
    EXPECT_EQ(orbit->topRig.height, 5);
    EXPECT_EQ(orbit->xAxis.inputAxisName, "Mouse X");
    // "#hero" names the object by its id, while FindByPath goes by its name, "Hero"; both must
    // lead to the same object.
    EXPECT_EQ(orbit->follow.get(), engine.FindByPath("Hero"));
    // The first camera is shown without a blend, so a zero step already passes the orbit camera's
    // 45 degrees to the lens.
    brain->Step(0);
    EXPECT_EQ(brain->ActiveVirtualCamera(), orbit);
    EXPECT_EQ(brain->object().GetComponent<Camera>()->fieldOfView, 45);
}

}  // namespace
}  // namespace kh
