// Ground movement driven by the animator's root motion, kept on the ground by two short rays.
#include "game/core/GroundMechanics.h"

#include <cmath>

namespace kh {

namespace {

// Turns a wanted direction into turn and forward amounts for the animator, whose root motion in
// turn sets the body's velocity. Move is the entry: Grounded probes the ground and settles the
// height, one of two handlers deals with jumping or falling, and the new amounts then go to the
// rotation and the animator. OnAnimatorMove converts the animation's step into velocity while
// grounded. These steps share m_IsGrounded, the ground normal and the two check distances, which a
// jump shrinks and a fall restores, so their order matters and OnStart must come first.
constexpr int kFreezeRotation = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationY |
                                RigidbodyConstraints::FreezeRotationZ;

float MoveTowards(float current, float target, float maxDelta) {
    // Landing on the target when it is within one step prevents overshoot: from 0.95 towards 1
    // with a step of 0.1 the result is 1, not 1.05.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Takes away the part of v that lies along the normal. With v (0, -1, 1) and normal (0, 1, 0) the
// result is (0, 0, 1). Dividing by the squared length means the normal need not be of unit length,
// and a near-zero one leaves v unchanged.
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
    const float lengthSquared = glm::dot(normal, normal);
    if (lengthSquared < 1e-12f) return v;
    return v - normal * (glm::dot(v, normal) / lengthSquared);
}

}  // namespace

void GroundMechanics::Reflect(TypeBuilder<GroundMechanics>& t) {
    t.field("m_MovingTurnSpeed", &GroundMechanics::m_MovingTurnSpeed)
        .field("m_StationaryTurnSpeed", &GroundMechanics::m_StationaryTurnSpeed)
        .field("m_JumpPower", &GroundMechanics::m_JumpPower)
        .field("m_JumpPowerForward", &GroundMechanics::m_JumpPowerForward)
        .field("m_GravityMultiplier", &GroundMechanics::m_GravityMultiplier)
        .field("m_MoveSpeedMultiplier", &GroundMechanics::m_MoveSpeedMultiplier)
        .field("m_AnimSpeedMultiplier", &GroundMechanics::m_AnimSpeedMultiplier)
        .field("m_GroundCheckDistance", &GroundMechanics::m_GroundCheckDistance)
        .field("m_GroundCheckDistanceOffset", &GroundMechanics::m_GroundCheckDistanceOffset)
        .field("MinDistance", &GroundMechanics::MinDistance)
        .field("MaxDistance", &GroundMechanics::MaxDistance)
        .field("GroundMask", &GroundMechanics::GroundMask)
        .field("ForwardMask", &GroundMechanics::ForwardMask)
        .field("ForwarCastHeight", &GroundMechanics::ForwarCastHeight)
        .field("ForwarCastDistance", &GroundMechanics::ForwarCastDistance);
}

void GroundMechanics::OnStart() {
    SceneObject& owner = object();
    m_Animator = Ref<Animator>(owner.GetComponent<Animator>());
    m_Rigidbody = Ref<Rigidbody>(owner.GetComponent<Rigidbody>());
    m_Capsule = Ref<CapsuleCollider>(owner.GetComponent<CapsuleCollider>());
    m_Grounder = Ref<GrounderIK>(owner.GetComponentInChildren<GrounderIK>(true));
    physics_ = &engine().Service<PhysicsWorld>();
    if (Rigidbody* body = m_Rigidbody.get()) {
        body->SetUseGravity(true);
        body->SetConstraints(kFreezeRotation);  // never tips over; turning is ours
    } else {
        log().Error("GroundMechanics on '" + owner.Path() + "' has no Rigidbody");
    }
    if (!m_Animator) log().Error("GroundMechanics on '" + owner.Path() + "' has no Animator");
    // Foot placement looks for the same ground the body stands on.
    IKSystem& ikSystem = engine().Service<IKSystem>();
    // The ray belongs to the shared IK service: the first character to start installs it with its
    // own GroundMask, and later ones leave it in place.
    if (!ikSystem.groundRay()) {
        // Copied to locals so that the lambda holds the physics pointer and the mask by value, and
        // not this script, which the service's ray may outlive.
        PhysicsWorld* physics = physics_;
        const int mask = GroundMask;
        ikSystem.SetGroundRay([physics, mask](Vec3 from, Vec3 dir, float length, Vec3& hit) {
            RaycastHit rayHit;
            if (!physics->Raycast(from, dir, length, mask, QueryTriggers::Ignore, &rayHit)) return false;
            hit = rayHit.point;
            return true;
        });
    }
    m_Transform = Ref<SceneObject>(&owner);
    // Jumping and rising overwrite the working distances; HandleAirborneMovement restores them
    // from these copies once the body falls.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    m_OrigGroundCheckOffsetDistance = m_GroundCheckDistanceOffset;
    forward_ = Animator::StringToHash("Forward");
    turn_ = Animator::StringToHash("Turn");
    onGround_ = Animator::StringToHash("OnGround");
    canMove_ = Animator::StringToHash("CanMove");
    jumpHeight_ = Animator::StringToHash("JumpHeight");
    jumpForward_ = Animator::StringToHash("JumpForward");
}

void GroundMechanics::SetGrounderEnabled(bool on) {
    if (GrounderIK* grounder = m_Grounder.get()) grounder->SetEnabled(on);
}

// Expects a direction in world space, whose length up to 1 sets how strongly to walk. During an
// interaction the body is kinematic and free of gravity, so whatever else moves the character is
// not fought by physics.
void GroundMechanics::Move(Vec3 move, bool jump, bool interaction) {
    Rigidbody* body = m_Rigidbody.get();
    if (!body || !physics_) return;
    body->SetKinematic(interaction);
    body->SetUseGravity(!interaction);
    SetGrounderEnabled(!interaction);

    // Only longer input is cut: a diagonal (1, 0, 1) of length 1.41 becomes length 1, while a
    // half-pushed stick of 0.5 keeps its strength.
    if (glm::length(move) > 1) move = glm::normalize(move);
    move = transform().InverseTransformDirection(move);
    Grounded();  // reads the interaction flag of the previous call
    m_interaction = interaction;
    move = ProjectOnPlane(move, m_GroundNormal);

    if (m_IsGrounded) HandleGroundedMovement(jump);
    else HandleAirborneMovement();

    // A blocked character turns on the spot instead of walking into the obstacle.
    CanMoveForward = CanMove(transform().forward());
    m_ForwardAmount = CanMoveForward ? move.z : 0.0f;
    // An angle in radians in the character's own axes: straight ahead (0, 0, 1) gives 0 and
    // directly right (1, 0, 0) gives about 1.57. It uses move.z and not m_ForwardAmount, which is
    // 0 when blocked.
    m_TurnAmount = std::atan2(move.x, move.z);

    ApplyExtraTurnRotation();
    UpdateAnimator();

    // Move runs once a frame: pushes are velocity changes for this frame's time, since forces
    // added between fixed steps pile up and would make the push depend on the frame rate.
    if (!m_IsGrounded) {
        const float dt = engine().time().deltaTime;
        body->AddForce(transform().forward() * m_JumpPowerForward * m_ForwardAmount * dt, ForceMode::VelocityChange);
    }

    Animator* animator = m_Animator.get();
    const bool idle = animator && animator->IsCurrentState(0, "Idle");
    // Overrides the switch made at the top of Move: foot placement stays on only for a grounded
    // body that is almost still and not in the Idle state.
    SetGrounderEnabled(!idle && m_IsGrounded && glm::length(body->velocity()) < 0.1f);
}

// Casts one ray down ahead of the character and one behind, and either hit counts as ground, so
// standing across an edge does not start a fall. The result decides root motion, the foot
// placement weight and whether the height is frozen.
void GroundMechanics::Grounded() {
    if (m_interaction) return;
    Rigidbody* body = m_Rigidbody.get();
    const float dt = engine().time().deltaTime;
    const Vec3 position = transform().position();
    const Vec3 forward = transform().forward();
    // Uses the forward amount of the previous Move: the rays sit MinDistance from the centre when
    // standing and MaxDistance at an amount of 1.
    const float spread = MinDistance + (MaxDistance - MinDistance) * m_ForwardAmount;
    // The ray starts above the position and ends m_GroundCheckDistanceOffset below it. With 0.3
    // and 0.2 it starts 0.3 up and is 0.5 long.
    const Vec3 origin = position + kUp * m_GroundCheckDistance;
    const float length = m_GroundCheckDistance + m_GroundCheckDistanceOffset;

    // A ray that misses leaves its point at the current position. With the front hit at height 1.2
    // and the character at 1.0, groundY becomes 1.1.
    ForwardPosition = position;
    BackwardPositon = position;
    RaycastHit hit;
    const bool front = physics_->Raycast(origin + forward * spread, -kUp, length, GroundMask, QueryTriggers::Ignore,
                                         &hit);
    if (front) {
        ForwardPosition = hit.point;
        m_GroundNormal = hit.normal;
    }
    const bool back = physics_->Raycast(origin - forward * spread, -kUp, length, GroundMask, QueryTriggers::Ignore,
                                        &hit);
    if (back) BackwardPositon = hit.point;

    const bool grounded = front || back;
    if (grounded) {
        const float groundY = (ForwardPosition.y + BackwardPositon.y) * 0.5f;
        // Closes a share of the gap per frame to smooth out steps. A dt of 0.02 gives 0.3, so a
        // gap of 0.1 shrinks by 0.03; the clamp keeps frames longer than 1/15 second from
        // overshooting.
        const float blend = std::clamp(15.0f * dt, 0.0f, 1.0f);
        Vec3 settled = position;
        settled.y = position.y + (groundY - position.y) * blend;
        transform().SetPosition(settled);
    }
    m_IsGrounded = grounded;
    if (Animator* animator = m_Animator.get()) animator->applyRootMotion = grounded;
    if (GrounderIK* grounder = m_Grounder.get())
        grounder->weight = MoveTowards(grounder->weight, grounded ? 1.0f : 0.5f, 2.0f * dt);
    // On the ground the height is set by the settling above, so physics may not move it; in the
    // air it is released for the jump and gravity.
    if (body)
        body->SetConstraints(grounded ? kFreezeRotation | RigidbodyConstraints::FreezePositionY : kFreezeRotation);
}

void GroundMechanics::HandleGroundedMovement(bool jump) {
    Animator* animator = m_Animator.get();
    Rigidbody* body = m_Rigidbody.get();
    // A request made in any animator state other than "Grounded" is dropped, not kept for later.
    if (!jump || !animator || !body || !m_IsGrounded || !animator->IsCurrentState(0, "Grounded")) return;
    // Shrinks the rays for the next Grounded, which could otherwise still reach the floor and end
    // the jump at once.
    m_GroundCheckDistance = 0;
    m_GroundCheckDistanceOffset = 0;
    // Grounded froze the height earlier in this same Move; with that bit left set, the upward
    // velocity below could not lift the body.
    body->SetConstraints(body->constraints() & ~RigidbodyConstraints::FreezePositionY);
    const Vec3 velocity = body->velocity();
    body->SetVelocity(Vec3(velocity.x, m_JumpPower, velocity.z));
    m_IsGrounded = false;
    animator->applyRootMotion = false;
}

void GroundMechanics::HandleAirborneMovement() {
    Rigidbody* body = m_Rigidbody.get();
    if (!body) return;
    // Mass-free and per frame time, so total gravity is the multiple of the world's at any frame rate.
    body->AddForce(physics_->gravity() * (m_GravityMultiplier - 1) * engine().time().deltaTime,
                   ForceMode::VelocityChange);
    // Falling gives the rays their full reach again, so that the landing is found.
    if (body->velocity().y < 0) {
        m_GroundCheckDistance = m_OrigGroundCheckDistance;
        m_GroundCheckDistanceOffset = m_OrigGroundCheckOffsetDistance;
    } else {
        // Rising: do not find the ground we just left.
        m_GroundCheckDistance = 0.01f;
        m_GroundCheckDistanceOffset = 0.01f;
    }
}

// True when nothing on ForwardMask lies within ForwarCastDistance at the height of the ray.
// Without a physics service nothing counts as blocking.
bool GroundMechanics::CanMove(Vec3 direction) {
    if (!physics_) return true;
    const Vec3 origin = transform().position() + kUp * ForwarCastHeight;
    return !physics_->Raycast(origin, direction, ForwarCastDistance, ForwardMask, QueryTriggers::Ignore, nullptr);
}

void GroundMechanics::ApplyExtraTurnRotation() {
    if (!m_IsGrounded) return;
    // Blends between the two speeds. With 180 stationary and 360 moving, a forward amount of 0.5
    // turns at 270; a negative amount drops below the stationary speed.
    const float turnSpeed = m_StationaryTurnSpeed + (m_MovingTurnSpeed - m_StationaryTurnSpeed) * m_ForwardAmount;
    transform().Rotate(Vec3(0, m_TurnAmount * turnSpeed * engine().time().deltaTime, 0));
}

void GroundMechanics::UpdateAnimator() {
    Animator* animator = m_Animator.get();
    Rigidbody* body = m_Rigidbody.get();
    if (!animator || !body) return;
    const float dt = engine().time().deltaTime;
    animator->SetFloat(forward_, m_ForwardAmount, 0.1f, dt);
    animator->SetFloat(turn_, m_TurnAmount, 0.1f, dt);
    animator->SetBool(onGround_, m_IsGrounded);
    animator->SetBool(canMove_, CanMoveForward);
    float jumpHeight = 0, jumpForward = 0;
    if (!m_IsGrounded) {
        const Vec3 velocity = body->velocity();
        // A body at rest has no direction to normalise, so both values stay 0. Otherwise they
        // describe direction and not speed: a velocity of (0, 3, 3) while facing +z gives about
        // 0.71 for each.
        if (glm::length(velocity) > 1e-6f) {
            const Vec3 direction = glm::normalize(velocity);
            jumpHeight = direction.y;
            jumpForward = transform().InverseTransformDirection(direction).z;
        }
    }
    animator->SetFloat(jumpHeight_, jumpHeight, 0.1f, dt);
    animator->SetFloat(jumpForward_, jumpForward, 0.1f, dt);
}

void GroundMechanics::OnAnimatorMove() {
    const float dt = engine().time().deltaTime;
    Animator* animator = m_Animator.get();
    Rigidbody* body = m_Rigidbody.get();
    // In the air the body keeps its own velocity, and a dt of 0, as when time is stopped, would
    // make the division below meaningless.
    if (!m_IsGrounded || dt <= 0 || !animator || !body) return;
    // Converts this frame's animation step into a speed: 0.05 in 0.02 seconds with a multiplier of
    // 1 gives 2.5. The vertical part is then dropped because Grounded sets the height.
    Vec3 velocity = animator->deltaPosition() * m_MoveSpeedMultiplier / dt;
    velocity.y = 0;
    body->SetVelocity(velocity);
}

}  // namespace kh
