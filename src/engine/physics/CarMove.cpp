// The car's movement on Bullet's raycast vehicle: pedals, steering assistance and getting back on its wheels.
#include "engine/physics/CarMove.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

namespace {

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }

constexpr float kPi = 3.14159265f;
constexpr float kFlippedUp = 0.3f;     // the body's up axis this little above level: on its side or roof
constexpr float kReverseBelow = 0.5f;  // m/s: slower than this, the foot brake reverses instead
constexpr float kTaperFrom = 0.8f;     // share of top speed where the engine starts to fade out
constexpr float kResetLift = 1.0f;     // metres a reset lifts the car

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float ClampSigned(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

}  // namespace

// Wheel rays: hit what the car's layer collides with, never the car itself or a trigger.
struct WheelRaycaster : btVehicleRaycaster {
    PhysicsWorld* physics = nullptr;
    const btCollisionObject* self = nullptr;

    struct Filter : btCollisionWorld::ClosestRayResultCallback {
        const PhysicsWorld* physics;
        const btCollisionObject* self;
        Filter(const btVector3& from, const btVector3& to, const PhysicsWorld* p, const btCollisionObject* s)
            : ClosestRayResultCallback(from, to), physics(p), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self || !o->hasContactResponse()) return false;
            return physics->LayersCollide(self->getUserIndex(), o->getUserIndex());
        }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Filter ray(from, to, physics, self);
        physics->bullet().rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        // The vehicle only tests this for null; it treats every ground as fixed.
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }
};

// Runs the car inside Bullet's step, after the scripts' physics-step hooks have set the pedals.
struct CarAction : btActionInterface {
    CarMove* car = nullptr;
    void updateAction(btCollisionWorld*, btScalar dt) override { car->Step(dt); }
    void debugDraw(btIDebugDraw*) override {}
};

CarMove::CarMove() = default;

CarMove::CarMove(const CarMove& other)
    : Component(other),
      wheels(other.wheels),
      wheelRadius(other.wheelRadius),
      suspensionRestLength(other.suspensionRestLength),
      suspensionStiffness(other.suspensionStiffness),
      suspensionDamping(other.suspensionDamping),
      acceleration(other.acceleration),
      brakeDeceleration(other.brakeDeceleration),
      coastDeceleration(other.coastDeceleration),
      topSpeed(other.topSpeed),
      reverseSpeed(other.reverseSpeed),
      maxSteerAngle(other.maxSteerAngle),
      topSpeedSteerAngle(other.topSpeedSteerAngle),
      steerSpeed(other.steerSpeed),
      rollInfluence(other.rollInfluence),
      resetDelay(other.resetDelay) {}

CarMove::~CarMove() { DropVehicle(); }

void CarMove::OnEnable() {
    world_ = &engine().Service<PhysicsWorld>();
    rigidbody_ = Ref<Rigidbody>(object().GetComponent<Rigidbody>());
    if (!action_) {
        action_ = std::make_unique<CarAction>();
        action_->car = this;
    }
    world_->bullet().addAction(action_.get());
}

void CarMove::OnDisable() {
    if (world_ && action_) world_->bullet().removeAction(action_.get());
    currentSpeed_ = 0;
}

btRigidBody* CarMove::Chassis() {
    Rigidbody* body = rigidbody_.get();
    if (!body && !lookedAgain_) {
        // Added after this was switched on: look once more, not every step.
        lookedAgain_ = true;
        body = object().GetComponent<Rigidbody>();
        rigidbody_ = Ref<Rigidbody>(body);
        if (!body)
            log().Error("CarMove on '" + object().Path() + "' has no Rigidbody on its object; the car cannot drive");
    }
    if (!body || body->isKinematic() || body->slot_ < 0) return nullptr;
    // Not live(): this runs inside Bullet's step, where bodies must not come and go.
    btRigidBody* bullet = body->body_.get();
    return bullet && bullet->getBroadphaseHandle() ? bullet : nullptr;
}

void CarMove::DropVehicle() {
    if (world_ && action_) world_->bullet().removeAction(action_.get());
    vehicle_.reset();
    raycaster_.reset();
    chassis_ = nullptr;
}

bool CarMove::EnsureVehicle() {
    btRigidBody* chassis = Chassis();
    if (!chassis) return false;
    if (vehicle_ && chassis == chassis_) return true;
    vehicle_.reset();
    if (wheels.size() != kWheels) {
        if (!chassis_) {
            log().Error("CarMove on '" + object().Path() + "' needs 4 wheels (front left, front right, rear left, " +
                        "rear right), has " + std::to_string(wheels.size()) + "; the car cannot drive");
        }
        chassis_ = chassis;  // complain once per body
        return false;
    }
    if (!restTaken_) {
        for (int i = 0; i < kWheels; ++i) {
            SceneObject* wheel = wheels[static_cast<size_t>(i)].get();
            if (!wheel) {
                log().Error("CarMove on '" + object().Path() + "': wheel " + std::to_string(i) +
                            " is missing; it sits at the car's origin");
                continue;
            }
            // The wheel's place under the car, whatever its parent: rest positions are car space.
            const Transform& car = object().transform();
            rest_[static_cast<size_t>(i)] = glm::inverse(car.rotation()) *
                                            (wheel->transform().position() - car.position());
        }
        restTaken_ = true;
    }
    raycaster_ = std::make_unique<WheelRaycaster>();
    raycaster_->physics = world_;
    raycaster_->self = chassis;
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    const float mass = chassis->getInvMass() > 0 ? 1.0f / chassis->getInvMass() : 1.0f;
    const float damping = std::max(0.0f, suspensionDamping) * std::sqrt(std::max(0.0f, suspensionStiffness));
    for (int i = 0; i < kWheels; ++i) {
        const Vec3 hang = rest_[static_cast<size_t>(i)] + Vec3(0, suspensionRestLength, 0);
        btWheelInfo& w = vehicle_->addWheel(ToBt(hang), btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRestLength,
                                            wheelRadius, tuning, i < 2);
        w.m_suspensionStiffness = suspensionStiffness;
        w.m_wheelsDampingCompression = damping;
        w.m_wheelsDampingRelaxation = damping;
        w.m_frictionSlip = 3;  // grippy: the car goes where its wheels point
        w.m_rollInfluence = rollInfluence;
        w.m_maxSuspensionTravelCm = suspensionRestLength * 100;
        w.m_maxSuspensionForce = mass * 9.81f * 4;  // Bullet's cap is in newtons; a heavy car needs more
    }
    vehicle_->resetSuspension();
    // A car that sleeps ignores its pedals; the vehicle keeps it awake.
    chassis->forceActivationState(DISABLE_DEACTIVATION);
    chassis_ = chassis;
    return true;
}

void CarMove::Move(float accel, float footBrake, float handBrake, float steering) {
    accel_ = Clamp01(accel);
    footBrake_ = Clamp01(-footBrake);
    handBrake_ = Clamp01(handBrake);
    steering_ = ClampSigned(steering);
}

void CarMove::Step(float dt) {
    if (!EnsureVehicle()) {
        currentSpeed_ = 0;
        return;
    }
    btRigidBody& body = *chassis_;
    if (body.getActivationState() != DISABLE_DEACTIVATION) body.forceActivationState(DISABLE_DEACTIVATION);
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    const btVector3 forward = basis.getColumn(2);
    currentSpeed_ = body.getLinearVelocity().dot(forward);

    // On its side or roof for a while (or asked to): back on its wheels.
    flippedFor_ = basis.getColumn(1).y() < kFlippedUp ? flippedFor_ + dt : 0;
    if (resetWanted_ || flippedFor_ > resetDelay) {
        resetWanted_ = false;
        flippedFor_ = 0;
        ResetUpright();
    }

    // Steering assistance: less lock as speed grows, and the wheels turn over a moment, not at once.
    const float pace = std::clamp(std::abs(currentSpeed_) / std::max(topSpeed, 0.1f), 0.0f, 1.0f);
    const float lock = (maxSteerAngle + (topSpeedSteerAngle - maxSteerAngle) * pace) * kPi / 180;
    const float target = steering_ * lock;
    const float turn = std::max(steerSpeed, 0.0f) * dt;
    steer_ += std::clamp(target - steer_, -turn, turn);
    vehicle_->setSteeringValue(steer_, 0);
    vehicle_->setSteeringValue(steer_, 1);

    ApplyPedals(dt);
    vehicle_->updateVehicle(dt);
}

void CarMove::ApplyPedals(float dt) {
    const float mass = chassis_->getInvMass() > 0 ? 1.0f / chassis_->getInvMass() : 1.0f;
    const float v = currentSpeed_;
    float drive = 0;  // m/s^2 along the heading, negative backwards
    float brake = 0;  // m/s^2 of braking on every wheel
    if (accel_ > 0 && v > -kReverseBelow) {
        const float taper = std::clamp((topSpeed - v) / std::max(topSpeed * (1 - kTaperFrom), 0.1f), 0.0f, 1.0f);
        drive = acceleration * accel_ * taper;
    } else if (accel_ > 0) {
        brake = brakeDeceleration * accel_;  // rolling backwards: the pedal stops the car first
    }
    if (footBrake_ > 0) {
        if (v > kReverseBelow) {
            drive = 0;
            brake = std::max(brake, brakeDeceleration * footBrake_);
        } else if (accel_ == 0) {
            const float taper = std::clamp((reverseSpeed + v) / std::max(reverseSpeed * (1 - kTaperFrom), 0.1f), 0.0f,
                                           1.0f);
            drive = -acceleration * footBrake_ * taper;
        }
    }
    if (drive == 0 && brake == 0 && footBrake_ == 0 && accel_ == 0) brake = coastDeceleration;

    // Bullet takes engine force in newtons per wheel and the brake as an impulse per wheel per step;
    // a wheel with engine force ignores its brake.
    const float wheelShare = mass / kWheels;
    const float handHold = brakeDeceleration * handBrake_;
    for (int i = 0; i < kWheels; ++i) {
        float wheelBrake = brake;
        if (i >= 2) wheelBrake = std::max(wheelBrake, handHold);
        const bool held = wheelBrake > 0;
        vehicle_->applyEngineForce(held ? 0 : drive * wheelShare, i);
        vehicle_->setBrake(wheelBrake * wheelShare * dt, i);
    }
}

void CarMove::SetCurrentSpeed(float metresPerSecond) {
    const float speed = std::isfinite(metresPerSecond) ? metresPerSecond : 0.0f;
    currentSpeed_ = speed;
    btRigidBody* body = Chassis();
    if (!body) return;
    const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2);
    body->setLinearVelocity(forward * speed);
    body->setAngularVelocity(btVector3(0, 0, 0));
    if (vehicle_ && body == chassis_) {
        for (int i = 0; i < vehicle_->getNumWheels(); ++i) vehicle_->getWheelInfo(i).m_deltaRotation = 0;
    }
}

void CarMove::ResetUpright() {
    btRigidBody* body = Chassis();
    if (!body) return;
    btTransform pose = body->getWorldTransform();
    btVector3 heading = pose.getBasis().getColumn(2);
    heading.setY(0);
    // Straight up or down: the roof's direction is as good a heading as any.
    if (heading.length2() < 1e-4f) {
        heading = -pose.getBasis().getColumn(1);
        heading.setY(0);
    }
    if (heading.length2() < 1e-4f) heading = btVector3(0, 0, 1);
    heading.normalize();
    const float yaw = std::atan2(heading.x(), heading.z());
    pose.setRotation(btQuaternion(btVector3(0, 1, 0), yaw));
    pose.setOrigin(pose.getOrigin() + btVector3(0, kResetLift, 0));
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
    if (world_) world_->bullet().updateSingleAabb(body);
    steer_ = 0;
    currentSpeed_ = 0;
    flippedFor_ = 0;
}

int CarMove::wheelsOnGround() const {
    if (!vehicle_) return 0;
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

float CarMove::steerAngle() const { return steer_ * 180 / kPi; }

void CarMove::OnFrame() { PlaceWheels(); }

// Wheels hang on their springs, the front ones turned by the steering, all rolling with the road.
void CarMove::PlaceWheels() {
    if (!vehicle_ || !restTaken_) return;
    SceneObject* self = &object();
    for (int i = 0; i < kWheels && i < vehicle_->getNumWheels(); ++i) {
        SceneObject* wheel = wheels[static_cast<size_t>(i)].get();
        if (!wheel) continue;
        const btWheelInfo& info = vehicle_->getWheelInfo(i);
        const Vec3 hang = rest_[static_cast<size_t>(i)] + Vec3(0, suspensionRestLength, 0);
        const Vec3 local = hang - Vec3(0, info.m_raycastInfo.m_suspensionLength, 0);
        const Quat turn = glm::angleAxis(info.m_steering, kUp) * glm::angleAxis(info.m_rotation, kRight);
        Transform& t = wheel->transform();
        if (wheel->parent() == self) {
            t.SetLocalPosition(local);
            t.SetLocalRotation(turn);
        } else {
            const Transform& car = self->transform();
            t.SetPositionAndRotation(car.position() + car.rotation() * local, car.rotation() * turn);
        }
    }
}

void CarMove::Reflect(TypeBuilder<CarMove>& t) {
    t.field("wheels", &CarMove::wheels)
        .field("wheelRadius", &CarMove::wheelRadius)
        .field("suspensionRestLength", &CarMove::suspensionRestLength)
        .field("suspensionStiffness", &CarMove::suspensionStiffness)
        .field("suspensionDamping", &CarMove::suspensionDamping)
        .field("acceleration", &CarMove::acceleration)
        .field("brakeDeceleration", &CarMove::brakeDeceleration)
        .field("coastDeceleration", &CarMove::coastDeceleration)
        .field("topSpeed", &CarMove::topSpeed)
        .field("reverseSpeed", &CarMove::reverseSpeed)
        .field("maxSteerAngle", &CarMove::maxSteerAngle)
        .field("topSpeedSteerAngle", &CarMove::topSpeedSteerAngle)
        .field("steerSpeed", &CarMove::steerSpeed)
        .field("rollInfluence", &CarMove::rollInfluence)
        .field("resetDelay", &CarMove::resetDelay)
        .op("ResetUpright", &CarMove::ResetUpright);
}

}  // namespace kh
