// The car on its raycast wheels: resting, accelerating, braking, reversing, turning, and getting back on its wheels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/CarMove.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Frame length handed to engine.Frame throughout, so a loop of 60 frames is one simulated second.
constexpr float kDt = 1.0f / 60;

// A base class of Car because bases are constructed before members: the types are registered by
// the time the Engine member is built. A call in SetUp would come after the engine's construction.
struct TypesFirst {
    TypesFirst() { Registry().Install<EngineTypes>(); }
};

// GoogleTest builds a new fixture for each test, so each starts with its own engine, floor and
// car. Tests call Move to give pedals and steering, then engine.Frame to let them act, and read
// the result through currentSpeed, Position and UpY. The car, move and body pointers must refer to
// the same car.
class Car : public ::testing::Test, protected TypesFirst {
protected:
    Engine engine;
    SceneObject* car = nullptr;
    CarMove* move = nullptr;
    Rigidbody* body = nullptr;

    // A wide floor with its top at y = 0, and a 1200 kg car with its wheels 0.35 m above it.
    void SetUp() override {
        SceneObject* floor = engine.CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({600, 1, 600});
        car = MakeCar({0, 0.45f, 0}, Quat(1, 0, 0, 0));
    }

    // Points move and body at the new car but leaves car alone. A test that makes a second car
    // must store the result in car, or Position and UpY go on reading the old one.
    SceneObject* MakeCar(const Vec3& at, const Quat& rotation) {
        SceneObject* c = engine.CreateObject("Car");
        c->transform().SetPositionAndRotation(at, rotation);
        auto* box = c->AddComponent<BoxCollider>();
        box->SetSize({1.8f, 0.9f, 4});
        // The collider's underside is at 0.5 - 0.45 = 0.05 above the car's origin, while the
        // wheels attach at origin height, below the box.
        box->SetCenter({0, 0.5f, 0});
        body = c->AddComponent<Rigidbody>();
        body->SetMass(1200);
        move = c->AddComponent<CarMove>();
        // The order is front left, front right, rear left, rear right, with +z ahead and +x to the
        // right. Tests index move->wheels by it.
        const Vec3 places[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
        for (const Vec3& p : places) {
            SceneObject* wheel = engine.CreateObject("Wheel", c);
            wheel->transform().SetLocalPosition(p);
            move->wheels.emplace_back(wheel);
        }
        return c;
    }

    void Run(float seconds) {
        // Rounds because the quotient of two floats can fall just short of a whole number, and a
        // plain cast would then drop a frame. Run(0.5f) is 30 frames. It sends no input of its
        // own.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) engine.Frame(kDt);
    }
    // Full throttle until the car goes `speed` m/s along its heading (or gives up after 20 s).
    void ReachSpeed(float speed) {
        for (int i = 0; i < 1200 && move->currentSpeed() < speed; ++i) {
            move->Move(1, 1, 0, 0);
            engine.Frame(kDt);
        }
        // A failed ASSERT here returns from this helper only; the calling test is marked failed
        // but carries on.
        ASSERT_GE(move->currentSpeed(), speed);
    }
    Vec3 Position() const { return car->transform().position(); }
    float UpY() const { return car->transform().up().y; }
};

TEST_F(Car, RestsOnItsFourWheelsWithoutCreeping) {
    Run(3);
    // Taken after 3 s, when the drop onto the springs should have died out, so the next 5 s
    // measure creep alone.
    const Vec3 settled = Position();
    Run(5);
    const Vec3 later = Position();
    EXPECT_EQ(move->wheelsOnGround(), 4);
    EXPECT_LT(glm::length(Vec2(later.x - settled.x, later.z - settled.z)), 0.01f);
    EXPECT_NEAR(later.y, settled.y, 0.005f);
    EXPECT_GT(UpY(), 0.999f);
    // On its springs: the body is off the floor and its wheels touch it.
    EXPECT_GT(later.y, 0.2f);
    EXPECT_LT(later.y, 0.45f);
    EXPECT_NEAR(move->currentSpeed(), 0, 0.01f);
}

TEST_F(Car, AcceleratesStraightAndHoldsItsTopSpeed) {
    Run(1);
    for (int i = 0; i < 180; ++i) {
        move->Move(1, 1, 0, 0);
        engine.Frame(kDt);
    }
    EXPECT_GT(move->currentSpeed(), 8);
    EXPECT_GT(Position().z, 10);
    EXPECT_NEAR(Position().x, 0, 0.05f);
    float fastest = 0;
    // Ten more seconds at full throttle. Tracking the highest speed catches a brief overshoot that
    // the final speed would hide.
    for (int i = 0; i < 600; ++i) {
        move->Move(1, 1, 0, 0);
        engine.Frame(kDt);
        fastest = std::max(fastest, move->currentSpeed());
    }
    EXPECT_LE(fastest, move->topSpeed + 0.1f);
    EXPECT_GT(fastest, move->topSpeed - 1);
    // The car still heads along +z, so the body's z velocity and the reported speed must agree.
    EXPECT_NEAR(body->velocity().z, move->currentSpeed(), 0.05f);
}

TEST_F(Car, StopsFromTenMetresASecondWithinItsDistance) {
    // footBrake goes in as Move's second argument, where negative brakes, and handBrake as its
    // third. From 10 m/s, v²/2d turns the limits into a mean deceleration of at least 7.1 m/s²
    // over 7 m, 3.6 over 14 m and 1.25 over 40 m.
    struct Case {
        const char* name;
        float footBrake, handBrake;
        float within;  // metres
    } cases[] = {
        {"foot brake", -1, 0, 7},
        {"hand brake", 0, 1, 14},
        {"no pedal at all", 0, 0, 40},
    };
    // One car runs the cases in turn, each starting where the last one stopped, so distance is
    // measured from a fresh starting point.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(1);
        ReachSpeed(10);
        const Vec3 from = Position();
        int frames = 0;
        while (move->currentSpeed() > 0.05f && frames < 3000) {
            // Let go once nearly stopped, or the foot brake would start reversing.
            const bool crawling = move->currentSpeed() < 0.6f;
            move->Move(0, crawling ? 0 : c.footBrake, c.handBrake, 0);
            engine.Frame(kDt);
            ++frames;
        }
        EXPECT_LT(move->currentSpeed(), 0.05f);
        const float distance = glm::length(Position() - from);
        EXPECT_LT(distance, c.within);
        EXPECT_GT(distance, 2);  // it did not stop dead either
        EXPECT_GT(UpY(), 0.99f);
        // Releases the hand brake before the next case opens with Run.
        move->Move(0, 0, 0, 0);
    }
}

TEST_F(Car, FootBrakeFromAStandReversesUpToItsReverseSpeed) {
    Run(1);
    // Speed is signed and negative in reverse, so the minimum is the fastest reversing. The two
    // bounds below show that the limit is reached within 1 m/s and not passed by more than 0.1.
    float slowest = 0;
    for (int i = 0; i < 600; ++i) {
        move->Move(0, -1, 0, 0);
        engine.Frame(kDt);
        slowest = std::min(slowest, move->currentSpeed());
    }
    EXPECT_LT(Position().z, -5);
    EXPECT_GE(slowest, -move->reverseSpeed - 0.1f);
    EXPECT_LT(slowest, -move->reverseSpeed + 1);
    // Throttle while rolling backwards brakes first rather than jerking forward.
    for (int i = 0; i < 30; ++i) {
        move->Move(1, 1, 0, 0);
        engine.Frame(kDt);
    }
    EXPECT_GT(move->currentSpeed(), -move->reverseSpeed + 1);
}

TEST_F(Car, FullLockTurnsRightInACircleOfCarSize) {
    Run(1);
    ReachSpeed(3);
    // Starting values beyond any position on the floor, so the first frame replaces them all.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    const float startZ = Position().z;
    float firstX = 0;
    // 15 s at about 3 m/s is some 45 m of path, a full lap of a circle up to about 14 m across.
    for (int i = 0; i < 900; ++i) {
        // Enough throttle to keep walking pace.
        move->Move(move->currentSpeed() < 3 ? 0.5f : 0, 0, 0, 1);
        engine.Frame(kDt);
        if (i == 30) firstX = Position().x;
        minX = std::min(minX, Position().x), maxX = std::max(maxX, Position().x);
        minZ = std::min(minZ, Position().z), maxZ = std::max(maxZ, Position().z);
    }
    EXPECT_GT(firstX, 0);  // steering positive goes right (+x)
    const float across = maxX - minX, along = maxZ - minZ;
    EXPECT_GT(across, 7);
    EXPECT_LT(across, 16);
    EXPECT_NEAR(along, across, 1.5f);  // a circle, not a drift
    EXPECT_GT(maxZ, startZ);
    EXPECT_GT(UpY(), 0.98f);
    // The expected angle falls linearly with speed: at 3 m/s it is 32 - 5.5 = 26.5.
    EXPECT_NEAR(move->steerAngle(), 32 - 22 * 3.0f / 12, 2);  // less lock than at a stand
}

TEST_F(Car, SteeringAtSpeedDoesNotTipItOver) {
    Run(1);
    ReachSpeed(11.5f);
    float lowestUp = 1;
    for (int i = 0; i < 300; ++i) {
        // i / 60 changes once a second, so frames 0 to 59 steer right, 60 to 119 left, and so on
        // for five swings.
        move->Move(1, 1, 0, (i / 60) % 2 ? -1.0f : 1.0f);  // slalom, full lock each way
        engine.Frame(kDt);
        lowestUp = std::min(lowestUp, UpY());
    }
    // An up.y of 0.9 is a tilt of about 26 degrees. The minimum over the run also catches a car
    // that tips and recovers.
    EXPECT_GT(lowestUp, 0.9f);
    EXPECT_EQ(move->wheelsOnGround(), 4);
}

TEST_F(Car, LandsOnItsRoofOrSideAndIsBackOnItsWheels) {
    struct Case {
        const char* name;
        Vec3 euler;  // degrees
    } cases[] = {{"roof", {0, 30, 180}}, {"side", {0, 0, 90}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switches the previous car off first: both cases drop their car at the same spot, and
        // MakeCar is about to redirect move and body.
        car->SetActive(false);
        car = MakeCar({20, 2, 20}, QuatFromEulerDegrees(c.euler));
        Run(1);
        // One second after the drop it must still lean more than about 72 degrees, so the upright
        // check 4 s later proves a recovery and not a lucky landing.
        EXPECT_LT(UpY(), 0.3f);  // it did land badly
        Run(4);
        EXPECT_GT(UpY(), 0.99f);
        EXPECT_EQ(move->wheelsOnGround(), 4);
        EXPECT_NEAR(Position().x, 20, 1.5f);
        EXPECT_NEAR(move->currentSpeed(), 0, 0.05f);
    }
}

TEST_F(Car, SetCurrentSpeedZeroStopsItOnTheSpot) {
    Run(1);
    ReachSpeed(9);
    move->SetCurrentSpeed(0);
    // Releases the throttle that ReachSpeed left pressed. The two checks that follow come before
    // any frame, so the stop must take effect inside SetCurrentSpeed.
    move->Move(0, 0, 0, 0);
    EXPECT_EQ(move->currentSpeed(), 0);
    EXPECT_LT(glm::length(body->velocity()), 0.01f);
    const Vec3 at = Position();
    Run(0.5f);
    EXPECT_LT(glm::length(Position() - at), 0.05f);
}

TEST_F(Car, OutOfRangeInputsAreClampedAndNonsenseIgnored) {
    Run(1);
    for (int i = 0; i < 120; ++i) {
        move->Move(50, 50, -3, NAN);
        engine.Frame(kDt);
    }
    const float clamped = move->currentSpeed();
    EXPECT_GT(clamped, 3);
    // A NaN that reached the position or the angle would fail here, since NaN is neither near nor
    // equal to any number.
    EXPECT_NEAR(Position().x, 0, 0.05f);  // the NaN steering counted as straight ahead
    EXPECT_EQ(move->steerAngle(), 0);
}

TEST_F(Car, ACarWithoutFourWheelsOrADynamicBodySaysSoAndStandsStill) {
    car->SetActive(false);
    car = MakeCar({10, 0.45f, 0}, Quat(1, 0, 0, 0));
    // Drops the rear right wheel before this car sees its first frame.
    move->wheels.pop_back();
    Run(0.5f);
    move->Move(1, 1, 0, 0);
    Run(1);
    EXPECT_EQ(move->currentSpeed(), 0);
    EXPECT_EQ(move->wheelsOnGround(), 0);
    EXPECT_LT(std::abs(Position().z), 0.05f);
    EXPECT_TRUE(
        engine.log().ContainsSubstring("needs 4 wheels (front left, front right, rear left, rear right), has 3"));

    car->SetActive(false);
    car = MakeCar({-10, 0.45f, 0}, Quat(1, 0, 0, 0));
    // This car has its four wheels, so the kinematic body alone must keep it still.
    body->SetKinematic(true);
    move->Move(1, 1, 0, 0);
    Run(1);
    EXPECT_EQ(move->currentSpeed(), 0);
    EXPECT_LT(std::abs(Position().z), 0.05f);

    SceneObject* cart = engine.CreateObject("Cart");
    auto* bare = cart->AddComponent<CarMove>();
    bare->Move(1, 1, 0, 0);
    Run(0.5f);
    EXPECT_EQ(bare->currentSpeed(), 0);
    EXPECT_TRUE(engine.log().ContainsSubstring("'Cart' has no Rigidbody"));
}

TEST_F(Car, WheelsHangOnTheirSpringsSteerAndRoll) {
    Run(2);
    SceneObject* frontLeft = move->wheels[0].get();
    SceneObject* rearLeft = move->wheels[2].get();
    // Resting, the springs are squeezed: the wheels sit higher in the car than at rest length.
    EXPECT_GT(frontLeft->transform().localPosition().y, 0.01f);
    EXPECT_NEAR(frontLeft->transform().localPosition().x, -0.8f, 1e-4f);
    for (int i = 0; i < 60; ++i) {
        move->Move(1, 1, 0, 1);
        engine.Frame(kDt);
    }
    // Turning the forward axis by the wheel's local rotation separates the two motions: steering
    // shows in x, rolling in y. An x of 0.2 is about 11.5 degrees of lock.
    const Vec3 frontHeading = frontLeft->transform().localRotation() * kForward;
    EXPECT_GT(frontHeading.x, 0.2f);  // turned right
    const Vec3 rearHeading = rearLeft->transform().localRotation() * kForward;
    EXPECT_NEAR(rearHeading.x, 0, 1e-4f);       // the rear ones do not steer...
    // Takes the absolute value because a rolling wheel's forward axis may point up or down at the
    // moment of the check.
    EXPECT_GT(std::abs(rearHeading.y), 0.01f);  // ...but they roll
}

}  // namespace
}  // namespace kh
