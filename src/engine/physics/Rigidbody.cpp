// The Rigidbody component: mass, flags and the run-time calls scripts make on a body.
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {

// Keeps a body's settings in plain fields and pushes them into a Bullet body when one is in the
// world. Setters store the field first, so a value set while disabled is still there when
// ApplyMassAndFlags runs. Run-time calls go through live(), which flushes pending physics changes
// before handing out the Bullet body; without one, reads fall back to zero or the object's
// transform. Mass and kinematic changes are only marked for the world to rebuild, while gravity,
// constraints and velocities take effect at once and wake the body.
btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Bullet treats zero mass as immovable, so a dynamic body needs a positive floor.
constexpr float kMinMass = 1e-4f;

// Per-axis factors: 0 on a frozen axis, 1 elsewhere.
btVector3 Factors(int bits, int xBit) {
    // Relies on the Y and Z bits following X: xBit 16 tests 16, 32 and 64.
    return btVector3((bits & xBit) ? 0.0f : 1.0f, (bits & (xBit << 1)) ? 0.0f : 1.0f,
                     (bits & (xBit << 2)) ? 0.0f : 1.0f);
}

// Our drag slows a body by 1 / (1 + drag * dt) each step; Bullet's damping d keeps (1 - d)^dt.
float DampingFor(float drag, float dt) {
    // The negated tests also catch NaN, and a zero dt never reaches the division below.
    if (!(drag > 0) || !(dt > 0)) return 0;
    // With drag 1 and dt 0.02, 1.02^-50 is about 0.372, so damping is 0.628; Bullet then keeps
    // 0.372^0.02 = 1/1.02 of the speed per step.
    const float damping = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(damping, 0.0f, 1.0f);
}

}  // namespace

Rigidbody::Rigidbody() = default;

// Copies settings only. World, slot and Bullet objects keep their defaults, so the copy stays out
// of the world until its own OnEnable.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      isKinematic_(other.isKinematic_),
      useGravity_(other.useGravity_),
      constraints_(other.constraints_) {}

Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    world_ = &engine().Service<PhysicsWorld>();
    world_->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

btRigidBody* Rigidbody::live() const {
    if (!world_ || slot_ < 0 || !body_) return nullptr;
    // Runs before the pointer is returned, so callers don't act on a body that is still waiting
    // for a rebuild.
    world_->ResolvePending();
    return body_.get();
}

void Rigidbody::ApplyMassAndFlags() {
    btRigidBody& body = *body_;
    // Cleared first so that a body switching kind, or gaining its first collider, keeps no stale
    // flag.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (parts_.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    if (isKinematic_) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // Kinematic bodies must not fall asleep. Leaving this state also takes
        // forceActivationState, because plain setActivationState won't override it.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        float mass = mass_;
        // Written negated so NaN fails too; zero, negative and infinite masses also end up at
        // kMinMass, while mass_ keeps the value given.
        if (!(mass >= kMinMass) || !std::isfinite(mass)) {
            log().Warning("Rigidbody on '" + object().Path() + "' has mass " + std::to_string(mass_) + "; using " +
                          std::to_string(kMinMass));
            mass = kMinMass;
        }
        btVector3 inertia(0, 0, 0);
        // Inertia comes from the compound's current children, so it has to be recomputed whenever
        // they or the mass change.
        compound_->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    // Without this flag, adding the body to the world or changing world gravity would overwrite
    // the zero gravity set below.
    body.setFlags(useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(useGravity_ ? ToBt(world_->gravity()) : btVector3(0, 0, 0));
    body.setLinearFactor(Factors(constraints_, FreezePositionX));
    body.setAngularFactor(Factors(constraints_, FreezeRotationX));
    // Bullet's defaults send slow bodies to sleep too eagerly for rolling toys.
    body.setSleepingThresholds(0.05f, 0.05f);
    body.setUserIndex2(PhysicsWorld::kBodyObject | (isKinematic_ ? 0 : PhysicsWorld::kDynamicObject));
    body.setUserIndex3(static_cast<int>(id().index) + 1);
}

void Rigidbody::ApplyDamping(float dt) {
    // Remembered so SetDrag and SetAngularDrag can recompute damping between steps; while it is 0,
    // damping is 0.
    dampingDt_ = dt;
    if (body_) body_->setDamping(DampingFor(drag_, dt), DampingFor(angularDrag_, dt));
}

// ---- Settings --------------------------------------------------------------------------------

void Rigidbody::SetMass(float kg) {
    mass_ = kg;
    if (world_ && slot_ >= 0) world_->MarkBody(*this);
}

void Rigidbody::SetDrag(float perSecond) {
    // With 0 as the first argument, std::max turns NaN into 0 as well as negatives.
    drag_ = std::max(0.0f, perSecond);
    ApplyDamping(dampingDt_);
}

void Rigidbody::SetAngularDrag(float perSecond) {
    angularDrag_ = std::max(0.0f, perSecond);
    ApplyDamping(dampingDt_);
}

void Rigidbody::SetKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    if (world_ && slot_ >= 0) world_->MarkBody(*this);  // goes in again as the other kind
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    if (btRigidBody* body = live()) {
        body->setFlags(value ? 0 : BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(value ? ToBt(world_->gravity()) : btVector3(0, 0, 0));
        body->activate(true);
    }
}

void Rigidbody::SetConstraints(int bits) {
    // Drops bits outside FreezeAll (126): 131 becomes 2.
    constraints_ = bits & FreezeAll;
    if (btRigidBody* body = live()) {
        const btVector3 linearFactor = Factors(constraints_, FreezePositionX);
        const btVector3 angularFactor = Factors(constraints_, FreezeRotationX);
        body->setLinearFactor(linearFactor);
        body->setAngularFactor(angularFactor);
        // Motion already under way on a frozen axis stops too.
        body->setLinearVelocity(body->getLinearVelocity() * linearFactor);
        body->setAngularVelocity(body->getAngularVelocity() * angularFactor);
        body->activate(true);
    }
}

// ---- Motion ----------------------------------------------------------------------------------

Vec3 Rigidbody::velocity() const {
    btRigidBody* body = live();
    return body ? FromBt(body->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::SetVelocity(const Vec3& value) {
    if (btRigidBody* body = live()) {
        // Bullet doesn't apply the factor to a velocity set directly, so frozen axes are masked
        // here.
        body->setLinearVelocity(ToBt(value) * body->getLinearFactor());
        body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    btRigidBody* body = live();
    return body ? FromBt(body->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(const Vec3& value) {
    if (btRigidBody* body = live()) {
        body->setAngularVelocity(ToBt(value) * body->getAngularFactor());
        body->activate(true);
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    btRigidBody* body = live();
    if (!body || isKinematic_) return;
    const btVector3 amount = ToBt(force);
    switch (mode) {
        case ForceMode::Force: body->applyCentralForce(amount); break;
        // Multiplying by mass cancels Bullet's later division: 3 m/s² on 2 kg is applied as 6 N.
        case ForceMode::Acceleration: body->applyCentralForce(amount * body->getMass()); break;
        case ForceMode::Impulse: body->applyCentralImpulse(amount); break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + amount * body->getLinearFactor());
            break;
        default: log().Error("AddForce: unknown force mode " + std::to_string(static_cast<int>(mode))); return;
    }
    body->activate(true);
}

Vec3 Rigidbody::position() const {
    if (btRigidBody* body = live()) return FromBt(body->getWorldTransform().getOrigin());
    return object().transform().position();
}

Quat Rigidbody::rotation() const {
    if (btRigidBody* body = live()) {
        const btQuaternion orientation = body->getWorldTransform().getRotation();
        // Quat takes w first.
        return Quat(orientation.w(), orientation.x(), orientation.y(), orientation.z());
    }
    return object().transform().rotation();
}

void Rigidbody::MovePosition(const Vec3& target) {
    // Outside the world no step would pick up a stored target, so the object moves immediately.
    // Otherwise the last target set before the step wins.
    if (!live()) {
        object().transform().SetPosition(target);
        return;
    }
    hasMove_ = true;
    movePos_ = target;
}

void Rigidbody::MoveRotation(const Quat& target) {
    if (!live()) {
        object().transform().SetRotation(target);
        return;
    }
    hasTurn_ = true;
    moveRot_ = glm::normalize(target);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* body = live();
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = live()) body->activate(true);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    // Reflected fields bypass the setters, so the checks in ApplyMassAndFlags and DampingFor are
    // what guard loaded values.
    t.field("mass", &Rigidbody::mass_);
    t.field("drag", &Rigidbody::drag_);
    t.field("angularDrag", &Rigidbody::angularDrag_);
    t.field("isKinematic", &Rigidbody::isKinematic_);
    t.field("useGravity", &Rigidbody::useGravity_);
    t.field("constraints", &Rigidbody::constraints_);
    t.op("SetKinematic", &Rigidbody::SetKinematic);
    t.op("SetUseGravity", &Rigidbody::SetUseGravity);
    t.op("SetMass", &Rigidbody::SetMass);
    t.op("SetConstraints", &Rigidbody::SetConstraints);
    t.op("WakeUp", &Rigidbody::WakeUp);
}

}  // namespace kh
