// Physics world: falling and resting, body kinds, freezes, forces, rays, triggers, moved statics, compound bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Length of a rendered frame, not of a physics step: the engine takes fixed steps of
// time().fixedDeltaTime. Tests that count steps set that value themselves.
constexpr float kDt = 1.0f / 60;
// The gravity expected of a world whose SetGravity was not called.
constexpr float kG = 9.81f;

// Counts the trigger hooks its object receives and who they were about.
class TriggerLog : public Script {
public:
    static constexpr std::string_view kContentName = "PhysicsTriggerLog";
    int enters = 0, exits = 0;
    std::vector<std::string> seen;  // "+Other" / "-Other"
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        // Builds a new string instead of keeping the collider, so the log can still be read after
        // the other object has been destroyed.
        seen.push_back("+" + other.object().name);
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        seen.push_back("-" + other.object().name);
    }
};

// Needs names the engine's own types as a prerequisite. The fixture installs just this module, yet
// the tests use BoxCollider, Rigidbody and the rest.
struct PhysicsTestTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r) { r.Add<TriggerLog, Script>(); }
};

// A base class for the sake of order: it runs before the fixture's Engine member is constructed,
// so TriggerLog and the engine types are registered by then.
struct PhysicsTypesFirst {
    PhysicsTypesFirst() { Registry().Install<PhysicsTestTypes>(); }
};

// Each test gets a fresh engine and physics world. Objects are built with Make and the Add
// helpers, time passes only through Frame, and results are read from transforms, bodies or rays.
// Many tests cast rays without running a frame first, which checks that queries follow changes at
// once.
class Physics : public ::testing::Test, protected PhysicsTypesFirst {
protected:
    Engine engine;
    // Must stay below engine, as its initializer asks the engine for the service.
    PhysicsWorld& world = engine.Service<PhysicsWorld>();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // The parent is given at creation and the position set afterwards in world space, so a child's
    // pos is a world position, not an offset from its parent.
    SceneObject* Make(const std::string& name, const Vec3& pos, int layer = 0, SceneObject* parent = nullptr) {
        SceneObject* o = engine.CreateObject(name, parent);
        o->layer = layer;
        o->transform().SetPosition(pos);
        return o;
    }
    BoxCollider* AddBox(SceneObject* o, const Vec3& size, bool trigger = false) {
        auto* b = o->AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetTrigger(trigger);
        return b;
    }
    SphereCollider* AddSphere(SceneObject* o, float radius) {
        auto* s = o->AddComponent<SphereCollider>();
        s->SetRadius(radius);
        return s;
    }
    // A 20 x 1 x 20 floor whose top is at y = 0.
    SceneObject* Floor() {
        SceneObject* f = Make("Floor", {0, -0.5f, 0});
        AddBox(f, {20, 1, 20});
        return f;
    }
    // Reaches 100 units down and counts triggers as hits. A caller that needs just yes or no
    // leaves hit null.
    bool RayDown(const Vec3& from, RaycastHit* hit = nullptr, LayerMask mask = kAllLayers) {
        return world.Raycast(from, {0, -1, 0}, 100, mask, QueryTriggers::Collide, hit);
    }
};

// ---- Falling and resting ---------------------------------------------------------------------

TEST_F(Physics, ASphereFallsByHalfGTSquaredThenRestsOnABoxFloor) {
    Floor();
    SceneObject* ball = Make("Ball", {0, 20, 0});
    AddSphere(ball, 0.5f);
    auto* rb = ball->AddComponent<Rigidbody>();

    Frames(60);
    // Compares against the time the physics has actually stepped rather than 60 * kDt, since
    // frames and fixed steps need not line up.
    const double t = engine.time().fixedTime;
    ASSERT_NEAR(t, 1.0, 1e-4);
    // At t = 1 the ideal drop is 0.5 * 9.81 = 4.905, which leaves the ball near y = 15, well clear
    // of the floor.
    const float drop = 20 - ball->transform().position().y;
    // One Bullet step per fixed step (semi-implicit Euler adds g*t*dt/2 at most).
    EXPECT_NEAR(drop, 0.5f * kG * t * t, kG * t * engine.time().fixedDeltaTime);
    EXPECT_NEAR(rb->velocity().y, -kG * t, 0.05f);
    EXPECT_NEAR(ball->transform().position().x, 0, 1e-4);

    // The whole fall of 19.5 takes about 2 s, so these six seconds cover the landing and leave
    // time to settle. The centre then rests one radius, 0.5, above the floor.
    Frames(6 * 60);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 0.05f);
    EXPECT_NEAR(rb->position().y, ball->transform().position().y, 1e-4);
}

TEST_F(Physics, TheWorldStepsOncePerFixedStepWithItsGravity) {
    // Gravity along -z, with nothing along y, shows that the given vector is used whole.
    world.SetGravity({0, 0, -2});
    SceneObject* o = Make("Body", {0, 0, 0});
    auto* rb = o->AddComponent<Rigidbody>();
    // Steps of 0.05 s against frames of 1/60 s: six frames make two steps, each adding -2 * 0.05 =
    // -0.1, so the speed ends at -0.2. Stepping once per frame would give -0.6.
    engine.time().fixedDeltaTime = 0.05f;
    Frames(6);  // 0.1 s of frames: two fixed steps
    EXPECT_NEAR(rb->velocity().z, -2 * 0.1f, 1e-4);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6);
}

TEST_F(Physics, KinematicBodiesAreNotPushedAndGravityOffHoldsHeight) {
    struct Case {
        const char* name;
        bool kinematic;
        bool gravity;
        // Whether the body must still be at its starting height after one second. The kinematic
        // case leaves gravity on, so being kinematic has to win.
        bool holds;
    };
    const Case cases[] = {
        {"dynamic falls", false, true, false},
        {"gravity off holds", false, false, true},
        {"kinematic holds", true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A separate engine per case keeps the bodies, which share one starting place, from
        // meeting each other or the platform built later.
        Engine e;
        SceneObject* o = e.CreateObject("Body");
        o->transform().SetPosition({0, 5, 0});
        o->AddComponent<BoxCollider>();
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetKinematic(k.kinematic);
        rb->SetUseGravity(k.gravity);
        for (int i = 0; i < 60; ++i) e.Frame(kDt);
        // A free fall of one second covers about 4.9, taking the body from 5 to near 0.1, well
        // under the limit of 1.
        if (k.holds) EXPECT_FLOAT_EQ(o->transform().position().y, 5);
        else EXPECT_LT(o->transform().position().y, 1);
    }

    // A heavy ball dropped on a kinematic platform bounces off it; the platform stays.
    SceneObject* platform = Make("Platform", {0, 0, 0});
    AddBox(platform, {4, 1, 4});
    platform->AddComponent<Rigidbody>()->SetKinematic(true);
    SceneObject* ball = Make("Ball", {0, 3, 0});
    AddSphere(ball, 0.5f);
    ball->AddComponent<Rigidbody>()->SetMass(50);
    Frames(120);
    // Compared exactly: even a slight nudge from the 50 kg ball would fail. The ball's centre
    // rests at 0.5 for the platform's half height plus 0.5 for its radius.
    EXPECT_EQ(platform->transform().position(), Vec3(0, 0, 0));
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
}

TEST_F(Physics, AKinematicBodyMovedByCodePushesADynamicOne) {
    Floor();
    SceneObject* pusher = Make("Pusher", {-2, 0.5f, 0});
    AddBox(pusher, {1, 1, 1});
    auto* kin = pusher->AddComponent<Rigidbody>();
    kin->SetKinematic(true);
    SceneObject* crate = Make("Crate", {0, 0.5f, 0});
    AddBox(crate, {1, 1, 1});
    crate->AddComponent<Rigidbody>();
    // Lets the crate settle on the floor before the push begins.
    Frames(10);
    for (int i = 0; i < 90; ++i) {
        // 0.05 per frame is 3 m/s. The facing sides start 1 m apart, so contact comes after about
        // 20 of the 90 frames. The target is built from the body's current position each time.
        kin->MovePosition(kin->position() + Vec3(0.05f, 0, 0));
        engine.Frame(kDt);
    }
    EXPECT_GT(pusher->transform().position().x, 0.5f);
    // Two 1 m boxes in contact have centres 1 m apart. Requiring 0.8 allows for some overlap but
    // not for the pusher passing through.
    EXPECT_GT(crate->transform().position().x, pusher->transform().position().x + 0.8f);
}

// ---- Freezes and forces ----------------------------------------------------------------------

TEST_F(Physics, FreezesStopMotionOnTheFrozenAxes) {
    struct Case {
        const char* name;
        int constraints;
        Vec3 moves;  // 1 where the axis still moves
    };
    const Case cases[] = {
        {"none", FreezeNone, {1, 1, 1}},
        {"x", FreezePositionX, {0, 1, 1}},
        {"y", FreezePositionY, {1, 0, 1}},
        {"z", FreezePositionZ, {1, 1, 0}},
        {"x and z", FreezePositionX | FreezePositionZ, {0, 1, 0}},
        {"all", FreezePosition, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine e;
        SceneObject* o = e.CreateObject("Body");
        AddSphere(o, 0.5f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetConstraints(k.constraints);
        // Each free axis has to move more than 0.5 in half a second: x and z cover about 1.5, and
        // y about 6 * 0.5 - 1.23 = 1.77 against gravity.
        rb->SetVelocity({3, 6, 3});  // gravity pulls on y as well
        for (int i = 0; i < 30; ++i) e.Frame(kDt);
        const Vec3 p = o->transform().position();
        for (int axis = 0; axis < 3; ++axis) {
            // Free axes need only have moved; frozen ones must be exactly 0, so drift or a
            // correction after the step would show.
            if (k.moves[axis] > 0) EXPECT_GT(std::abs(p[axis]), 0.5f) << "axis " << axis;
            else EXPECT_EQ(p[axis], 0) << "axis " << axis;
        }
    }

    // Rotation freezes: spin about every axis, only the free one turns.
    SceneObject* o = Make("Spinner", {0, 0, 0});
    AddBox(o, {1, 2, 3});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetConstraints(FreezeRotationX | FreezeRotationZ);
    rb->SetAngularVelocity({2, 2, 2});
    // Read back before any step: setting the velocity already drops the frozen x and z parts.
    EXPECT_EQ(rb->angularVelocity(), Vec3(0, 2, 0));
    // Half a second at 2 rad/s is about 1 radian, enough to swing the forward axis well past the
    // 0.3 asked for below.
    Frames(30);
    const Vec3 up = o->transform().up();
    EXPECT_NEAR(up.y, 1, 1e-4);  // turned about y only
    EXPECT_GT(std::abs(o->transform().forward().x), 0.3f);

    // Freezing later stops what is already moving on that axis.
    rb->SetConstraints(FreezeAll);
    EXPECT_EQ(rb->angularVelocity(), Vec3(0));
}

TEST_F(Physics, AddForceModesChangeVelocityAsExpected) {
    engine.time().fixedDeltaTime = kDt;  // one step per frame
    struct Case {
        const char* name;
        ForceMode mode;
        // Force and Acceleration wait for the next step, so nothing changes yet. Impulse and
        // VelocityChange act inside AddForce: 10 / 2 kg = 5, and 10 whatever the mass.
        float atOnce;     // velocity change before any step
        // Force gives 10 / 2 / 60, about 0.083, and Acceleration 10 / 60, about 0.167. The two
        // immediate modes must not gain anything more from the step.
        float afterStep;  // velocity after one step
    };
    // A 2 kg body pushed with 10 along x.
    const Case cases[] = {
        {"force", ForceMode::Force, 0, 10.0f / 2 * kDt},
        {"acceleration", ForceMode::Acceleration, 0, 10.0f * kDt},
        {"impulse", ForceMode::Impulse, 5, 5},
        {"velocity change", ForceMode::VelocityChange, 10, 10},
    };
    float x = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // x grows by 10 with each case, so bodies left over from earlier cases stay out of the
        // way.
        SceneObject* o = Make(k.name, {x += 10, 0, 0});
        AddSphere(o, 0.5f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetUseGravity(false);
        rb->AddForce({10, 0, 0}, k.mode);
        EXPECT_NEAR(rb->velocity().x, k.atOnce, 1e-5);
        engine.Frame(kDt);
        EXPECT_NEAR(rb->velocity().x, k.afterStep, 1e-5);
        engine.Frame(kDt);  // a force lasts one step only
        EXPECT_NEAR(rb->velocity().x, k.afterStep, 1e-5);
    }

    // Kinematic bodies ignore forces.
    SceneObject* o = Make("Kinematic", {0, 0, 0});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    rb->AddForce({10, 0, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(rb->velocity(), Vec3(0));
}

// ---- Rays ------------------------------------------------------------------------------------

TEST_F(Physics, ARayHitsTheNearestColliderOnTheMask) {
    // Along +z from the origin: a trigger at 2 (layer 0), a wall at 5 (layer 3), a wall at 8 (layer 0).
    AddBox(Make("Trigger", {0, 0, 2}), {1, 1, 1}, true);
    // With 1 m boxes the near face lies 0.5 before the centre, hence distances of 1.5, 4.5 and 7.5
    // for centres at 2, 5 and 8.
    AddBox(Make("Near", {0, 0, 5}, 3), {1, 1, 1});
    AddBox(Make("Far", {0, 0, 8}), {1, 1, 1});
    struct Case {
        const char* name;
        LayerMask mask;
        QueryTriggers triggers;
        float maxDistance;
        const char* hit;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"everything", kAllLayers, QueryTriggers::Collide, 100, "Trigger", 1.5f},
        {"triggers ignored", kAllLayers, QueryTriggers::Ignore, 100, "Near", 4.5f},
        {"layer 0 only", LayerBit(0), QueryTriggers::Ignore, 100, "Far", 7.5f},
        {"layer 0 with triggers", LayerBit(0), QueryTriggers::Collide, 100, "Trigger", 1.5f},
        {"layer 3 only", LayerBit(3), QueryTriggers::Collide, 100, "Near", 4.5f},
        {"empty layer", LayerBit(7), QueryTriggers::Collide, 100, nullptr, 0},
        {"too short", kAllLayers, QueryTriggers::Ignore, 4, nullptr, 0},
    };
    for (int pass = 0; pass < 2; ++pass) {  // before the first step, and after some
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (pass ? " after steps" : " before a step"));
            RaycastHit hit;
            const bool got = world.Raycast({0, 0, 0}, {0, 0, 1}, k.maxDistance, k.mask, k.triggers, &hit);
            // An ASSERT, because the hit fields checked below mean something only when the ray met
            // what the case expects.
            ASSERT_EQ(got, k.hit != nullptr);
            if (!got) continue;
            ASSERT_TRUE(hit.collider);
            EXPECT_EQ(hit.collider->object().name, k.hit);
            EXPECT_NEAR(hit.distance, k.distance, 1e-3);
            // The ray leaves the origin along +z, so the hit point's z and the distance are the
            // same number.
            EXPECT_NEAR(hit.point.z, k.distance, 1e-3);
            EXPECT_NEAR(hit.normal.z, -1, 1e-3);
            // These objects have a collider but no Rigidbody, so the hit carries no body.
            EXPECT_FALSE(hit.rigidbody);
        }
        Frames(10);
    }

    std::vector<RaycastHit> all;
    // Returns the number of hits and fills the list nearest first, as the three names confirm.
    ASSERT_EQ(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, all), 3);
    EXPECT_EQ(all[0].collider->object().name, "Trigger");
    EXPECT_EQ(all[1].collider->object().name, "Near");
    EXPECT_EQ(all[2].collider->object().name, "Far");
    // Layer 0 holds Trigger and Far; ignoring triggers leaves one.
    EXPECT_EQ(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, all, LayerBit(0), QueryTriggers::Ignore), 1);
}

TEST_F(Physics, RaysMeetBoxesOnTheirExactFaces) {
    // One box per case, alone in its own world row (z = 100 * case), so no case sees another's box.
    struct Case {
        const char* name;
        Vec3 size, centre, euler, scale;  // the collider and its object's rotation and scale
        // The direction need not have unit length. The slanting case passes (3, -4, 0), of length
        // 5, and still expects its distance in world units: from (-4, 4, 0) the ray meets the side
        // x = -1 at y = 0 after 5.
        Vec3 from, direction;
        float maxDistance;
        bool hits;
        float distance;
        Vec3 normal;
    };
    // For the turned box, the face lies 1 / cos 30 = 1.155 from the centre along the ray, so the
    // distance is 5 - 1.155 = 3.845. The box tipped by 45 degrees has its top edge at 1.414; at x
    // = 0.3 its surface is 0.3 lower, at 1.114, which gives 3.886.
    const float c30 = std::cos(glm::radians(30.0f)), s30 = 0.5f;
    // none serves as a zero centre, as no rotation, and as a filler normal in the cases that miss,
    // where it is not read.
    const Vec3 one{1, 1, 1}, none{0, 0, 0};
    const Case cases[] = {
        {"straight down onto the top", {2, 2, 2}, none, none, one, {0, 5, 0}, {0, -1, 0}, 100, true, 4, {0, 1, 0}},
        {"slanting into a side", {2, 2, 2}, none, none, one, {-4, 4, 0}, {3, -4, 0}, 100, true, 5, {-1, 0, 0}},
        {"down inside the top's edge",
         {2, 2, 2},
         none,
         none,
         one,
         {0.999f, 5, 0.999f},
         {0, -1, 0},
         100,
         true,
         4,
         {0, 1, 0}},
        {"grazing the top edge", {2, 2, 2}, none, none, one, {-5, 0.9999f, 0}, {1, 0, 0}, 100, true, 4, {-1, 0, 0}},
        {"just over the top edge", {2, 2, 2}, none, none, one, {-5, 1.0001f, 0}, {1, 0, 0}, 100, false, 0, none},
        {"parallel to a face, beside it", {2, 2, 2}, none, none, one, {-5, 0, 1.5f}, {1, 0, 0}, 100, false, 0, none},
        {"parallel to a face, through the box",
         {2, 2, 2},
         none,
         none,
         one,
         {-5, 0.5f, 0.5f},
         {1, 0, 0},
         100,
         true,
         4,
         {-1, 0, 0}},
        {"from inside the box", {2, 2, 2}, none, none, one, {0, 0, 0}, {1, 0, 0}, 100, false, 0, none},
        {"pointing away", {2, 2, 2}, none, none, one, {0, 5, 0}, {0, 1, 0}, 100, false, 0, none},
        {"stopping short", {2, 2, 2}, none, none, one, {0, 5, 0}, {0, -1, 0}, 3.9f, false, 0, none},
        {"turned 30 degrees",
         {2, 2, 2},
         none,
         {0, 30, 0},
         one,
         {-5, 0, 0},
         {1, 0, 0},
         100,
         true,
         5 - 1 / c30,
         {-c30, 0, s30}},
        {"tipped onto an edge",
         {2, 2, 2},
         none,
         {0, 0, 45},
         one,
         {0.3f, 5, 0},
         {0, -1, 0},
         100,
         true,
         5 - (std::sqrt(2.0f) - 0.3f),
         {std::sqrt(0.5f), std::sqrt(0.5f), 0}},
        {"scaled, with a centre",
         {1, 1, 1},
         {0, 0, 1},
         none,
         {2, 1, 3},
         {0, 0, -5},
         {0, 0, 1},
         100,
         true,
         6.5f,
         {0, 0, -1}},
        {"scaled and turned",
         {1, 1, 1},
         none,
         {0, 90, 0},
         {4, 1, 1},
         {-5, 0, 0},
         {1, 0, 0},
         100,
         true,
         4.5f,
         {-1, 0, 0}},
    };
    // All boxes are in place before the first ray, so each ray must find its own box among them.
    // Centre and size are both scaled: size 1 and centre z 1 under a z scale of 3 put the near
    // face at 3 - 1.5 = 1.5, which is 6.5 from a start at -5.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const Vec3 row(0, 0, 100.0f * float(i));
        SceneObject* o = Make(k.name, row);
        o->transform().SetEulerAngles(k.euler);
        o->transform().SetLocalScale(k.scale);
        AddBox(o, k.size)->SetCenter(k.centre);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        const Vec3 row(0, 0, 100.0f * float(i));
        RaycastHit hit;
        const bool got = world.Raycast(row + k.from, k.direction, k.maxDistance, kAllLayers, QueryTriggers::Collide,
                                       &hit);
        ASSERT_EQ(got, k.hits);
        if (!got) continue;
        EXPECT_EQ(hit.collider->object().name, k.name);
        EXPECT_NEAR(hit.distance, k.distance, 1e-4);
        // Normalizes the direction because distance is measured in world units, not in multiples
        // of the vector passed in.
        const Vec3 expected = row + k.from + glm::normalize(k.direction) * k.distance;
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(hit.point[a], expected[a], 1e-4) << "axis " << a;
            EXPECT_NEAR(hit.normal[a], k.normal[a], 1e-5) << "axis " << a;
        }
    }
}

TEST_F(Physics, ShapesTakeTheObjectsScaleAndCentre) {
    struct Case {
        const char* name;
        float expected;  // where a ray down from y = 10 hits
    };
    SceneObject* sphere = Make("Sphere", {0, 0, 0});
    sphere->transform().SetLocalScale({2, 2, 2});
    AddSphere(sphere, 0.5f);  // radius 1 once scaled
    SceneObject* box = Make("Box", {5, 0, 0});
    box->transform().SetLocalScale({1, 3, 1});
    AddBox(box, {1, 1, 1})->SetCenter({0, 1, 0});  // centre at y 3, top at 4.5
    SceneObject* capsule = Make("Capsule", {10, 0, 0});
    auto* cap = capsule->AddComponent<CapsuleCollider>();
    // Height is the full length with both caps, so a capsule of height 4 centred on y = 0 ends at
    // 2.
    cap->SetHeight(4);  // along y, top at 2
    SceneObject* lying = Make("Lying", {15, 0, 0});
    auto* lc = lying->AddComponent<CapsuleCollider>();
    lc->SetHeight(4);
    lc->SetDirection(CapsuleCollider::X);  // along x, top at 0.5
    SceneObject* plane = Make("Plane", {40, 1, 0});
    plane->AddComponent<MeshCollider>()->SetPrimitive("plane");
    SceneObject* ramp = Make("Ramp", {25, 0, 0});
    ramp->transform().SetLocalScale({2, 2, 2});
    ramp->AddComponent<MeshCollider>()->SetPrimitive("ramp");  // y -1..1, high at +z
    // Pairs of the ray's x and the expected height. The ramp is left out because the loop expects
    // a normal pointing straight up, which a slope does not have.
    const std::pair<float, float> rays[] = {{0, 1}, {5, 4.5f}, {10, 2}, {15, 0.5f}, {40, 1}};
    for (auto [x, top] : rays) {
        SCOPED_TRACE(x);
        RaycastHit hit;
        ASSERT_TRUE(RayDown({x, 10, 0}, &hit));
        EXPECT_NEAR(hit.point.y, top, 1e-3);
        EXPECT_NEAR(hit.normal.y, 1, 1e-3);
    }
    RaycastHit hit;
    ASSERT_TRUE(RayDown({25, 10, 0.5f}, &hit));  // three quarters up the slope
    // The ramp climbs from y = -1 at z = -1 to y = 1 at z = 1, so z = 0.5 gives -1 + 2 * 0.75 =
    // 0.5.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
    EXPECT_EQ(hit.collider->object().name, "Ramp");
}

TEST_F(Physics, AStaticColliderMovedByCodeIsFoundAtItsNewPlace) {
    SceneObject* wall = Make("Wall", {0, 0, 5});
    AddBox(wall, {1, 1, 1});
    Frames(5);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100));

    wall->transform().SetPosition({3, 0, 5});  // same frame, no step between
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100));
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({3, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider->object().name, "Wall");

    // Moving a parent moves a child's collider; rotating turns it.
    SceneObject* root = Make("Root", {0, 0, 0});
    SceneObject* slab = Make("Slab", {0, 0, 10}, 0, root);
    // Wide in x and thin in z, so a ray at x = 1.5 meets it now but misses once it has been turned
    // by 90 degrees and reaches only 0.25 to either side.
    AddBox(slab, {4, 1, 0.5f});
    Frames(2);
    // Only the root moves. The slab keeps its local offset of 10 and so stands at z = -10, behind
    // the first ray's start and ahead of the second's.
    root->transform().SetPosition({0, 0, -20});
    EXPECT_FALSE(world.Raycast({1.5f, 0, 0}, {0, 0, 1}, 100));
    ASSERT_TRUE(world.Raycast({1.5f, 0, -20}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_EQ(hit.collider->object().name, "Slab");
    slab->transform().SetLocalRotation(QuatFromEulerDegrees({0, 90, 0}));
    EXPECT_FALSE(world.Raycast({1.5f, 0, -20}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide, &hit));

    // A body asleep on a floor that code then moves away wakes and falls.
    SceneObject* floor = Floor();
    SceneObject* ball = Make("Ball", {0, 0.5f, 0});
    AddSphere(ball, 0.5f);
    auto* rb = ball->AddComponent<Rigidbody>();
    // Four seconds at rest, long enough for the body to fall asleep. The sleep check matters
    // because the last part is about waking it.
    Frames(240);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_TRUE(rb->IsSleeping());
    floor->transform().SetPosition({0, -10.5f, 0});
    // Half a second of free fall is about 1.23, from 0.5 to roughly -0.73. A ball still asleep
    // would hang at 0.5.
    Frames(30);
    EXPECT_LT(ball->transform().position().y, -0.5f);
}

TEST_F(Physics, EnablingDisablingAndDestroyingAddAndRemoveColliders) {
    SceneObject* wall = Make("Wall", {0, 0, 5});
    BoxCollider* box = AddBox(wall, {1, 1, 1});
    // Casts a new ray at each call. No frame runs between the enabling and activating steps below,
    // so each change must reach the world at once.
    auto hits = [&] { return world.Raycast({0, 0, 0}, {0, 0, 1}, 100); };
    EXPECT_TRUE(hits());
    box->SetEnabled(false);
    EXPECT_FALSE(hits());
    box->SetEnabled(true);
    EXPECT_TRUE(hits());
    wall->SetActive(false);
    EXPECT_FALSE(hits());
    EXPECT_EQ(world.colliderCount(), 0);
    wall->SetActive(true);
    EXPECT_TRUE(hits());
    engine.Destroy(box);
    // The destroyed component is checked after a frame has passed, unlike the DestroyImmediate
    // further down, whose effect is checked straight away.
    Frames(1);
    EXPECT_FALSE(hits());
    EXPECT_EQ(world.colliderCount(), 0);

    // A body whose object is destroyed leaves nothing behind, nor do clones.
    SceneObject* ball = Make("Ball", {0, 3, 0});
    AddSphere(ball, 0.5f);
    ball->AddComponent<Rigidbody>();
    SceneObject* clone = engine.Instantiate(*ball, nullptr);
    Frames(3);
    EXPECT_EQ(world.bodyCount(), 2);
    EXPECT_EQ(world.colliderCount(), 2);
    // The clone's collider must belong to the clone's own body, not to the body of the object it
    // was copied from.
    EXPECT_EQ(clone->GetComponent<SphereCollider>()->attachedRigidbody(), clone->GetComponent<Rigidbody>());
    engine.Destroy(ball);
    Frames(3);
    EXPECT_EQ(world.bodyCount(), 1);
    engine.DestroyImmediate(clone);
    EXPECT_EQ(world.bodyCount(), 0);
    EXPECT_EQ(world.colliderCount(), 0);
    // Steps the emptied world a few more times, so that anything it still held of the removed
    // bodies would come into use here.
    Frames(3);
}

// ---- Triggers --------------------------------------------------------------------------------

class PhysicsTriggers : public Physics {
protected:
    // These initializers run in order once the Physics part of the fixture exists, so Make and the
    // engine are ready. SetUp adds the colliders and the body later.
    SceneObject* zone = Make("Zone", {0, 0, 0});
    TriggerLog* zoneLog = zone->AddComponent<TriggerLog>();
    SceneObject* walker = Make("Walker", {-3, 0, 0});
    TriggerLog* walkerLog = walker->AddComponent<TriggerLog>();
    Rigidbody* walkerBody = nullptr;

    void SetUp() override {
        AddBox(zone, {2, 2, 2}, true);
        AddBox(walker, {0.5f, 0.5f, 0.5f});
        walkerBody = walker->AddComponent<Rigidbody>();
        walkerBody->SetUseGravity(false);
    }
    // Sets the velocity afresh and lets it carry the walker, which has no gravity: at 2 m/s, 60
    // frames cover 2 units.
    void Walk(float speed, int frames) {
        walkerBody->SetVelocity({speed, 0, 0});
        Frames(frames);
    }
};

TEST_F(PhysicsTriggers, WalkingThroughATriggerGivesOneEnterAndOneExitOnBothObjects) {
    Walk(2, 60);  // from x -3 to -1: inside (the zone spans -1.25..1.25 with the walker's half size)
    // Comparing the whole list checks the count and the order together; an enter repeated on each
    // step inside would fail.
    EXPECT_EQ(zoneLog->seen, (std::vector<std::string>{"+Walker"}));
    EXPECT_EQ(walkerLog->seen, (std::vector<std::string>{"+Zone"}));
    // The trigger did not slow the walker.
    EXPECT_NEAR(walkerBody->velocity().x, 2, 1e-4);
    Walk(2, 120);  // through and out at x 3
    EXPECT_EQ(zoneLog->seen, (std::vector<std::string>{"+Walker", "-Walker"}));
    EXPECT_EQ(walkerLog->seen, (std::vector<std::string>{"+Zone", "-Zone"}));
    EXPECT_GT(walker->transform().position().x, 2.5f);
}

TEST_F(PhysicsTriggers, AKinematicBodyMovedByCodeAlsoTriggers) {
    walkerBody->SetKinematic(true);
    for (int i = 0; i < 60; ++i) {
        // Moves the transform directly, without velocity or MovePosition. At 0.1 per frame the
        // walker goes from -3 to 3 and spends about 25 frames inside the zone.
        walker->transform().Translate({0.1f, 0, 0});
        engine.Frame(kDt);
    }
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(walkerLog->enters, 1);
    EXPECT_EQ(walkerLog->exits, 1);
}

TEST_F(PhysicsTriggers, LeavingByDestroyOrDeactivationGivesTheSurvivorOneExit) {
    // 80 frames at 2 m/s bring the walker to about x = -0.33, inside the zone.
    Walk(2, 80);
    ASSERT_EQ(zoneLog->enters, 1);
    // Stops it there, so that the exit can come only from the destruction and not from walking
    // out.
    walkerBody->SetVelocity({0, 0, 0});
    engine.Destroy(walker);
    // From here on walkerLog belongs to a destroyed object and must not be read.
    Frames(10);
    EXPECT_EQ(zoneLog->seen, (std::vector<std::string>{"+Walker", "-Walker"}));

    // A second walker switched off inside, then on again: exit, then a fresh enter.
    SceneObject* other = Make("Other", {0, 0, 0});
    AddSphere(other, 0.25f);
    other->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* otherLog = other->AddComponent<TriggerLog>();
    // Other was created in the middle of the zone, so an enter needs overlap alone, not the
    // crossing of an edge.
    Frames(2);
    EXPECT_EQ(zoneLog->enters, 2);
    other->SetActive(false);
    // Checked before any frame: the exit is delivered during SetActive. The check after five more
    // frames shows that the next steps do not report it again.
    EXPECT_EQ(zoneLog->exits, 2);
    EXPECT_EQ(otherLog->exits, 0);  // switched off objects hear nothing
    Frames(5);
    EXPECT_EQ(zoneLog->exits, 2);
    other->SetActive(true);
    Frames(2);
    EXPECT_EQ(zoneLog->enters, 3);

    // The trigger itself going away tells the one inside.
    engine.Destroy(zone);
    Frames(2);
    // Two enters but one exit: the first time Other left by being switched off itself and so heard
    // nothing. zoneLog went away with the zone, which leaves the survivor's log to check.
    EXPECT_EQ(otherLog->seen, (std::vector<std::string>{"+Zone", "+Zone", "-Zone"}));
}

TEST_F(PhysicsTriggers, LayersTheMatrixKeepsApartNeverTrigger) {
    // The layers change after SetUp has already added the colliders, and the new values must still
    // count.
    walker->layer = 5;
    zone->layer = 6;
    world.SetLayerCollision(5, 6, false);
    // Asks with the layers swapped: one SetLayerCollision call covers both orders.
    EXPECT_FALSE(world.LayersCollide(6, 5));
    EXPECT_EQ(world.CollisionMask(5), ~LayerBit(6));
    Walk(2, 180);
    EXPECT_EQ(zoneLog->enters + zoneLog->exits + walkerLog->enters + walkerLog->exits, 0);

    // Allowed again: the next pass triggers.
    world.SetLayerCollision(5, 6, true);
    // The first pass ended near x = 3, so this one walks back through the zone to about -3.
    Walk(-2, 180);
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(zoneLog->exits, 1);
}

TEST_F(PhysicsTriggers, ATriggerOnABodysChildReachesTheBodysObjectToo) {
    // The walker carries a sensor; a second, static trigger lies in its path.
    SceneObject* sensor = Make("Sensor", {0, 0, 0}, 0, walker);
    // Make placed the sensor at the world origin, inside the zone; this puts it on the walker's
    // centre before the first step can see it there.
    sensor->transform().SetLocalPosition({0, 0, 0});
    AddSphere(sensor, 0.3f)->SetTrigger(true);
    auto* sensorLog = sensor->AddComponent<TriggerLog>();
    Frames(1);
    EXPECT_EQ(sensor->GetComponent<SphereCollider>()->attachedRigidbody(), walkerBody);
    // Ends at x = -1, with both the box (half size 0.25) and the sensor (radius 0.3) over the
    // zone's edge at -1.
    Walk(2, 60);
    // Zone meets Walker's box and Walker's sensor: two pairs, each reported once per object.
    EXPECT_EQ(zoneLog->enters, 2);
    EXPECT_EQ(sensorLog->seen, (std::vector<std::string>{"+Zone"}));
    EXPECT_EQ(walkerLog->enters, 2);  // its own box's enter, and its sensor's
}

// ---- Compound bodies -------------------------------------------------------------------------

TEST_F(Physics, ChildCollidersFormOneCompoundBody) {
    Floor();
    // A dumbbell: two 1 m boxes 3 m apart under one body, nothing in the middle.
    SceneObject* root = Make("Dumbbell", {0, 3, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    SceneObject* left = Make("Left", {-1.5f, 3, 0}, 0, root);
    SceneObject* right = Make("Right", {1.5f, 3, 0}, 0, root);
    BoxCollider* lb = AddBox(left, {1, 1, 1});
    BoxCollider* rbox = AddBox(right, {1, 1, 1});
    // The body was added to the root before the children had colliders; each collider finds it as
    // soon as it is added, with no frame run.
    EXPECT_EQ(lb->attachedRigidbody(), rb);
    EXPECT_EQ(rbox->attachedRigidbody(), rb);
    // The floor has a collider but no Rigidbody, so it does not count as a body.
    EXPECT_EQ(world.bodyCount(), 1);

    Frames(180);
    // Resting on both boxes, level, with the children carried along.
    EXPECT_NEAR(root->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(left->transform().position().y, 0.5f, 0.03f);
    // Tighter than the height checks: the parts of one body must keep their spacing through fall
    // and landing.
    EXPECT_NEAR(right->transform().position().x - left->transform().position().x, 3, 1e-3);

    RaycastHit hit;
    ASSERT_TRUE(RayDown({1.5f, 10, 0}, &hit));
    // The hit names the child collider that was struck, while rigidbody names the body on the
    // parent that owns it.
    EXPECT_EQ(hit.collider.get(), rbox);
    EXPECT_EQ(hit.rigidbody.get(), rb);
    ASSERT_TRUE(RayDown({-1.5f, 10, 0}, &hit));
    EXPECT_EQ(hit.collider.get(), lb);
    ASSERT_TRUE(RayDown({0, 10, 0}, &hit));  // through the gap to the floor
    EXPECT_EQ(hit.collider->object().name, "Floor");

    // Rays test each part's own layer.
    right->layer = 4;
    ASSERT_TRUE(RayDown({1.5f, 10, 0}, &hit, LayerBit(4)));
    EXPECT_EQ(hit.collider.get(), rbox);
    EXPECT_FALSE(RayDown({-1.5f, 10, 0}, &hit, LayerBit(4)));

    // Removing a part leaves the rest of the body.
    left->SetActive(false);
    Frames(120);
    EXPECT_EQ(lb->attachedRigidbody(), nullptr);
    EXPECT_EQ(world.bodyCount(), 1);
    EXPECT_EQ(world.colliderCount(), 2);  // the floor and the right box
    // Disabling the body leaves its collider static.
    rb->SetEnabled(false);
    // Checked without a frame between. The collider outlives the body's membership and must still
    // stop rays.
    EXPECT_EQ(rbox->attachedRigidbody(), nullptr);
    // Aims at the box's current position, because the body may have shifted during the 120 frames
    // after losing its left part.
    EXPECT_TRUE(RayDown({right->transform().position().x, 10, 0}, &hit));
    EXPECT_EQ(hit.collider.get(), rbox);
}

// ---- Scene data ------------------------------------------------------------------------------

TEST_F(Physics, SceneDataSetsTheFieldsByName) {
    SceneDocument doc;
    doc.path = "physics.json";
    doc.text = R"({"objects":[
      {"id":"floor","name":"Floor","transform":{"position":[0,-0.5,0]},
       "components":[{"type":"BoxCollider","fields":{"size":[10,1,10],"center":[0,0,0],"isTrigger":false}}]},
      {"id":"ball","name":"Ball","transform":{"position":[0,4,0]},
       "components":[{"type":"SphereCollider","fields":{"radius":0.5,"center":[0,0,0]}},
                     {"type":"Rigidbody","fields":{"mass":3,"drag":0,"angularDrag":0.1,"isKinematic":false,
                                                   "useGravity":true,"constraints":14}}]},
      {"id":"pill","name":"Pill","transform":{"position":[5,0,0]},
       "components":[{"type":"CapsuleCollider","fields":{"radius":0.5,"height":3,"direction":2}}]},
      {"id":"mesh","name":"Mesh","transform":{"position":[9,0,0]},
       "components":[{"type":"MeshCollider","fields":{"vertices":[[-1,0,-1],[1,0,-1],[0,0,1]],"triangles":[0,1,2]}}]}
    ]})";
    std::string error;
    ASSERT_TRUE(ParseSceneText(doc, error)) << error;
    std::vector<SceneObject*> roots;
    // Order matters: the text is parsed, then the objects are built as staged roots, and only
    // ActivateStagedRoots puts them into a scene. An error ends the test before empty roots are
    // used.
    ASSERT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
    engine.ActivateStagedRoots(*engine.CreateScene("Physics"), roots);
    Frames(60);

    SceneObject* ball = engine.FindByPath("Ball");
    ASSERT_NE(ball, nullptr);
    auto* rb = ball->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    // The number 14 in the scene text must read back as the three position freezes together.
    EXPECT_EQ(rb->constraints(), FreezePosition);
    // Gravity is on for this body and a second has passed, so only the freeze can have kept it at
    // 4.
    EXPECT_FLOAT_EQ(ball->transform().position().y, 4);  // all positions frozen
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({5, 0, -10}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide, &hit));
    // Direction 2 is z: half the height of 3 reaches 1.5 towards the ray, giving 8.5. A capsule
    // standing upright would give 9.5 from its radius.
    EXPECT_NEAR(hit.distance, 10 - 1.5f, 1e-3);  // capsule along z
    ASSERT_TRUE(RayDown({9, 5, 0}, &hit));
    EXPECT_EQ(hit.collider->object().name, "Mesh");
    // The triangle's tip is at z = 1, so a ray at z = 2 passes beyond it.
    EXPECT_FALSE(RayDown({9, 5, 2}));
}

TEST_F(Physics, BadMeshDataIsReportedAndSkipped) {
    struct Case {
        const char* name;
        std::vector<Vec3> vertices;
        std::vector<int> triangles;
        std::string primitive;
        const char* log;
    };
    const Case cases[] = {
        {"index out of range",
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
         {0, 1, 3},
         "",
         "triangle index 3 at 2 is out of range"},
        {"negative index", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}, "", "triangle index -1"},
        {"not triples", {{0, 0, 0}, {1, 0, 0}}, {0, 1}, "", "vertex index triples"},
        {"unknown primitive", {}, {}, "cone", "unknown primitive 'cone'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears earlier messages so that each case has to produce its own.
        engine.log().Clear();
        SceneObject* o = Make(k.name, {0, 0, 0});
        auto* m = o->AddComponent<MeshCollider>();
        m->SetMesh(k.vertices, k.triangles);
        if (!k.primitive.empty()) m->SetPrimitive(k.primitive);
        // The point (0.2, 0.2) lies inside the triangle drawn by the three-vertex cases, so a mesh
        // built from the valid part of the data would be hit.
        EXPECT_FALSE(RayDown({0.2f, 5, 0.2f}));
        EXPECT_TRUE(engine.log().ContainsSubstring(k.log));
        // Steps once with the rejected collider still present, then removes the object, since the
        // next case uses the same place.
        Frames(1);
        engine.DestroyImmediate(o);
    }
}

}  // namespace
}  // namespace kh

namespace kh {
namespace {

// ---- Poses seen by queries -------------------------------------------------------------------

// Each case moves a static box standing on a pillar of empty parents some way, between two rays
// cast in the same frame; the second ray must see the box where it is now.
TEST_F(Physics, ARaySeesAColliderWhereItStandsNowHoweverItGotThere) {
    struct Case {
        const char* name;
        // Receives the three objects a case may act on; the case changes the pose by whatever
        // route it tests.
        std::function<void(SceneObject* box, SceneObject* holder, SceneObject* elsewhere)> move;
        bool hitAtOrigin;  // does a ray straight down at x = 0 still meet the box?
        bool hitAtFive;    // and one at x = 5?
    };
    const std::vector<Case> cases = {
        {"the box moved by a script",
         [](SceneObject* box, SceneObject*, SceneObject*) {
             box->transform().SetPosition({5, 1, 0});
         },
         false, true},
        {"its parent moved under the still box",
         [](SceneObject*, SceneObject* holder, SceneObject*) {
             holder->transform().Translate({5, 0, 0});
         },
         false, true},
        {"re-parented keeping its world pose",
         [](SceneObject* box, SceneObject*, SceneObject* elsewhere) { box->SetParent(elsewhere); }, true, false},
        {"re-parented keeping its local pose",
         [](SceneObject* box, SceneObject*, SceneObject* elsewhere) { box->SetParent(elsewhere, false); }, false, true},
        {"deactivated, moved, activated",
         [](SceneObject* box, SceneObject*, SceneObject*) {
             box->SetActive(false);
             box->transform().SetPosition({5, 1, 0});
             box->SetActive(true);
         },
         false, true},
        {"moved there and back",
         [](SceneObject* box, SceneObject*, SceneObject*) {
             box->transform().SetPosition({5, 1, 0});
             box->transform().SetPosition({0, 1, 0});
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* top = Make("Top", {0, 0, 0});
        // Holder hangs under Mid, which hangs under Top, so a move of holder must reach the box
        // through the hierarchy.
        SceneObject* holder = Make("Holder", {0, 0, 0}, 0, Make("Mid", {0, 0, 0}, 0, top));
        // `elsewhere` sits 5 along x: a box keeping its local pose under it lands at x = 5.
        SceneObject* elsewhere = Make("Elsewhere", {5, 0, 0});
        // The parents all stand at the origin, so the box's local and world positions are both (0,
        // 1, 0). SetParent(elsewhere) keeps the world pose and leaves it at x = 0; with false it
        // keeps the local one and lands at (5, 1, 0).
        SceneObject* box = Make("Box", {0, 1, 0}, 0, holder);
        AddBox(box, {1, 1, 1});
        // Gives the physics world a step with the box at its old place, so the rays after the move
        // would expose a stale pose.
        Frames(1);
        RaycastHit hit;
        ASSERT_TRUE(RayDown({0, 10, 0}, &hit));
        EXPECT_EQ(hit.collider.get()->object().name, "Box");
        EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);

        c.move(box, holder, elsewhere);
        // No frame runs between the move and these two rays. Testing both places catches a box
        // that is found at neither, or still at the old one.
        EXPECT_EQ(RayDown({0, 10, 0}, &hit), c.hitAtOrigin);
        EXPECT_EQ(RayDown({5, 10, 0}, &hit), c.hitAtFive);
        if (c.hitAtFive) {
            EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
        }
        // And the next frame's step agrees with the rays.
        Frames(1);
        EXPECT_EQ(RayDown({0, 10, 0}), c.hitAtOrigin);
        EXPECT_EQ(RayDown({5, 10, 0}), c.hitAtFive);
        // Both roots must go, because the re-parenting cases leave the box under elsewhere. A box
        // left behind would stand in the next case's rays.
        engine.DestroyImmediate(top);
        engine.DestroyImmediate(elsewhere);
    }
}

}  // namespace
}  // namespace kh
