// The car's movement: a Bullet raycast vehicle on the Rigidbody of its object, tuned to be easy.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

class btRaycastVehicle;
class btRigidBody;

namespace kh {

class PhysicsWorld;
class SceneObject;
struct CarAction;
struct WheelRaycaster;

// Put it next to a dynamic Rigidbody. The four wheel objects (front left, front right, rear left,
// rear right; children of the car, without colliders) are placed where each wheel sits with its
// spring at rest; the car turns and steers them every frame. Every wheel drives, the front ones
// steer, the hand brake holds the rear ones. Accelerations are in m/s^2, so the car handles the
// same whatever its mass.
class CarMove : public Component {
public:
    static constexpr int kWheels = 4;

    std::vector<Ref<SceneObject>> wheels;
    float wheelRadius = 0.35f;
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 30;  // spring force per kilogram of car per metre squeezed
    float suspensionDamping = 0.7f;  // share of critical damping, so the body settles at once
    float acceleration = 4;          // at full throttle, until near top speed
    float brakeDeceleration = 9;     // full foot brake
    float coastDeceleration = 1.5f;  // no pedal at all: the car rolls to a stop by itself
    float topSpeed = 12;             // m/s
    float reverseSpeed = 4;          // m/s
    float maxSteerAngle = 32;        // degrees, at walking pace
    float topSpeedSteerAngle = 10;   // degrees at top speed: fast cars turn gently
    float steerSpeed = 3;            // radians a second the front wheels turn toward the stick
    float rollInfluence = 0.05f;     // small: sideways grip hardly tips the body
    float resetDelay = 1.5f;         // seconds on its side or roof before it is set upright

    CarMove();
    CarMove(const CarMove& other);
    ~CarMove() override;

    // Each in -1 .. 1: acceleration (only its positive part counts), foot brake (its negative part
    // brakes while rolling forward and reverses from a stand), hand brake (positive part), steering
    // (right positive). Held until the next call; applied at each physics step.
    void Move(float accel, float footBrake, float handBrake, float steering);
    // Signed speed along the car's heading, m/s, as of the last physics step.
    float currentSpeed() const { return currentSpeed_; }
    // Sets the speed along the heading and drops any sideways motion and spin.
    void SetCurrentSpeed(float metresPerSecond);
    // Puts the car on its wheels where it is, heading kept, lifted clear of the ground, at rest.
    void ResetUpright();
    int wheelsOnGround() const;
    float steerAngle() const;  // the front wheels' angle now, degrees

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    static void Reflect(TypeBuilder<CarMove>& t);

private:
    friend struct CarAction;
    btRigidBody* Chassis();  // the Rigidbody's body while it is dynamic and in the world
    bool EnsureVehicle();    // builds the vehicle for the body in the world; false while there is none
    void DropVehicle();
    void Step(float dt);  // inside Bullet's step: pedals, steering, the upright check, the vehicle
    void ApplyPedals(float dt);
    void PlaceWheels();

    float accel_ = 0, footBrake_ = 0, handBrake_ = 0, steering_ = 0;
    float currentSpeed_ = 0;
    float steer_ = 0;  // radians
    float flippedFor_ = 0;
    bool resetWanted_ = false;
    bool restTaken_ = false;
    std::array<Vec3, kWheels> rest_{};  // where each wheel sits with its spring at rest, car space

    PhysicsWorld* world_ = nullptr;
    Ref<Rigidbody> rigidbody_;
    bool lookedAgain_ = false;
    btRigidBody* chassis_ = nullptr;  // the body the vehicle was built on
    std::unique_ptr<WheelRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    std::unique_ptr<CarAction> action_;
};

}  // namespace kh
