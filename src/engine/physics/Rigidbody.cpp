// The Rigidbody component: mass, flags and the run-time calls scripts make on a body.
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

namespace {

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

constexpr float kMinMass = 1e-4f;

// Per-axis factors: 0 on a frozen axis, 1 elsewhere.
btVector3 Factors(int bits, int xBit) {
    return btVector3((bits & xBit) ? 0.0f : 1.0f, (bits & (xBit << 1)) ? 0.0f : 1.0f, (bits & (xBit << 2)) ? 0.0f : 1.0f);
}

// Our drag slows a body by 1 / (1 + drag * dt) each step; Bullet's damping d keeps (1 - d)^dt.
float DampingFor(float drag, float dt) {
    if (!(drag > 0) || !(dt > 0)) return 0;
    const float d = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
}

}  // namespace

Rigidbody::Rigidbody() = default;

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
    world_->ResolvePending();
    return body_.get();
}

void Rigidbody::ApplyMassAndFlags() {
    btRigidBody& b = *body_;
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (parts_.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    if (isKinematic_) {
        b.setMassProps(0, btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        float m = mass_;
        if (!(m >= kMinMass) || !std::isfinite(m)) {
            log().Warning("Rigidbody on '" + object().Path() + "' has mass " + std::to_string(mass_) + "; using " +
                          std::to_string(kMinMass));
            m = kMinMass;
        }
        btVector3 inertia(0, 0, 0);
        compound_->calculateLocalInertia(m, inertia);
        b.setMassProps(m, inertia);
        b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    b.updateInertiaTensor();
    b.setFlags(useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(useGravity_ ? ToBt(world_->gravity()) : btVector3(0, 0, 0));
    b.setLinearFactor(Factors(constraints_, FreezePositionX));
    b.setAngularFactor(Factors(constraints_, FreezeRotationX));
    // Bullet's defaults send slow bodies to sleep too eagerly for rolling toys.
    b.setSleepingThresholds(0.05f, 0.05f);
    b.setUserIndex2(PhysicsWorld::kBodyObject | (isKinematic_ ? 0 : PhysicsWorld::kDynamicObject));
    b.setUserIndex3(static_cast<int>(id().index) + 1);
}

void Rigidbody::ApplyDamping(float dt) {
    dampingDt_ = dt;
    if (body_) body_->setDamping(DampingFor(drag_, dt), DampingFor(angularDrag_, dt));
}

// ---- Settings --------------------------------------------------------------------------------

void Rigidbody::SetMass(float kg) {
    mass_ = kg;
    if (world_ && slot_ >= 0) world_->MarkBody(*this);
}

void Rigidbody::SetDrag(float perSecond) {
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
    if (btRigidBody* b = live()) {
        b->setFlags(value ? 0 : BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(value ? ToBt(world_->gravity()) : btVector3(0, 0, 0));
        b->activate(true);
    }
}

void Rigidbody::SetConstraints(int bits) {
    constraints_ = bits & FreezeAll;
    if (btRigidBody* b = live()) {
        const btVector3 lin = Factors(constraints_, FreezePositionX);
        const btVector3 ang = Factors(constraints_, FreezeRotationX);
        b->setLinearFactor(lin);
        b->setAngularFactor(ang);
        // Motion already under way on a frozen axis stops too.
        b->setLinearVelocity(b->getLinearVelocity() * lin);
        b->setAngularVelocity(b->getAngularVelocity() * ang);
        b->activate(true);
    }
}

// ---- Motion ----------------------------------------------------------------------------------

Vec3 Rigidbody::velocity() const {
    btRigidBody* b = live();
    return b ? FromBt(b->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (btRigidBody* b = live()) {
        b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    btRigidBody* b = live();
    return b ? FromBt(b->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (btRigidBody* b = live()) {
        b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    btRigidBody* b = live();
    if (!b || isKinematic_) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->applyCentralForce(f * b->getMass()); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
        default:
            log().Error("AddForce: unknown force mode " + std::to_string(static_cast<int>(mode)));
            return;
    }
    b->activate(true);
}

Vec3 Rigidbody::position() const {
    if (btRigidBody* b = live()) return FromBt(b->getWorldTransform().getOrigin());
    return object().transform().position();
}

Quat Rigidbody::rotation() const {
    if (btRigidBody* b = live()) {
        const btQuaternion q = b->getWorldTransform().getRotation();
        return Quat(q.w(), q.x(), q.y(), q.z());
    }
    return object().transform().rotation();
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!live()) {
        object().transform().SetPosition(p);
        return;
    }
    hasMove_ = true;
    movePos_ = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!live()) {
        object().transform().SetRotation(q);
        return;
    }
    hasTurn_ = true;
    moveRot_ = glm::normalize(q);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = live();
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = live()) b->activate(true);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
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
