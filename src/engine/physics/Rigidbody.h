// The Rigidbody component: a body moved by the physics world, made of the colliders under it.
#pragma once
#include <memory>
#include <vector>

#include "engine/base/Math.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

class btRigidBody;
class btCompoundShape;

namespace kh {

// How AddForce changes a body's velocity.
enum class ForceMode {
    Force,           // newtons, spread over the next step (mass matters)
    Acceleration,    // metres per second squared over the next step (mass ignored)
    Impulse,         // newton-seconds, at once (mass matters)
    VelocityChange,  // metres per second, at once (mass ignored)
};

// Bits of Rigidbody::constraints.
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

// A dynamic or kinematic body. Its colliders are the enabled ones on its object and on child
// objects that have no Rigidbody of their own; its centre of mass is the object's origin.
class Rigidbody : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float kg);
    float drag() const { return drag_; }
    void SetDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float perSecond);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    int constraints() const { return constraints_; }
    void SetConstraints(int bits);

    // World-space velocities; zero while the body is not in the world.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vec3& w);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // The body's pose in the physics world (the object's until the body is first stepped).
    Vec3 position() const;
    Quat rotation() const;
    // Moves the body to `p` at the next step; a kinematic body sweeps there and pushes what
    // it meets, a dynamic one is placed there.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);
    bool IsSleeping() const;
    void WakeUp();
    bool inWorld() const { return slot_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class CarMove;  // builds its vehicle on the Bullet body
    void ApplyMassAndFlags();
    void ApplyDamping(float dt);
    btRigidBody* live() const;  // the body once it is in the world, else null

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    int constraints_ = FreezeNone;

    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    bool dirty_ = false;  // compound or mass waits to be rebuilt
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    ComponentList<Collider, &Collider::part_> parts_;  // in compound child order
    bool hasMove_ = false, hasTurn_ = false;
    Vec3 movePos_{0};
    Quat moveRot_{1, 0, 0, 0};
    Vec3 syncedPos_{0};
    Quat syncedRot_{1, 0, 0, 0};
    int syncedLayer_ = 0;
    bool wasAsleep_ = false;
    float dampingDt_ = 0;
    PhysicsHandle handle_;
};

}  // namespace kh
