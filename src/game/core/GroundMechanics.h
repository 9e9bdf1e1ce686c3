// The animation-driven ground mover of every walking character: turning, ground rays, walls, jumps.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/anim/IK.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// Holds the tuning values, component references and running state of a mover driven from two
// sides. The start and animator-move hooks are overridden from Script, while Move is public and
// takes a direction, a jump flag and an interaction flag from outside. The class does not
// implement the hub's per-frame interfaces, so nothing here joins the hub's tick list. Tuning and
// state are both public, so other code can change either between calls.
class GroundMechanics : public Script {
public:
    bool CanMoveForward = false;
    float m_MovingTurnSpeed = 360;
    float m_StationaryTurnSpeed = 180;
    float m_JumpPower = 12;
    float m_JumpPowerForward = 5;
    float m_GravityMultiplier = 2;
    float m_MoveSpeedMultiplier = 1;
    float m_AnimSpeedMultiplier = 1;
    float m_GroundCheckDistance = 0.2f;
    float m_GroundCheckDistanceOffset = 0.1f;
    float MinDistance = 0.2f;
    float MaxDistance = 0.5f;
    LayerMask GroundMask;   // what counts as ground under the feet
    LayerMask ForwardMask;  // what blocks walking ahead
    float ForwarCastHeight = 0;
    float ForwarCastDistance = 0;
    Ref<Rigidbody> m_Rigidbody;
    Ref<Animator> m_Animator;
    bool m_IsGrounded = false;
    bool m_interaction = false;
    float m_TurnAmount = 0;
    float m_ForwardAmount = 0;
    float m_OrigGroundCheckDistance = 0;
    float m_OrigGroundCheckOffsetDistance = 0;
    // Starts as the zero vector, which has no direction, so normalising it before a real normal is
    // stored would divide by zero.
    Vec3 m_GroundNormal{0, 0, 0};
    Ref<CapsuleCollider> m_Capsule;
    Ref<SceneObject> m_Transform;
    Vec3 m_Gravity{0, 0, 0};
    Vec3 ForwardPosition{0, 0, 0};
    Vec3 BackwardPositon{0, 0, 0};
    Ref<GrounderIK> m_Grounder;

    void OnStart() override;
    void OnAnimatorMove() override;

    void Move(Vec3 move, bool jump, bool interaction);
    void Grounded();
    void HandleGroundedMovement(bool jump);
    void HandleAirborneMovement();
    bool CanMove(Vec3 direction);
    void ApplyExtraTurnRotation();
    void UpdateAnimator();

    static void Reflect(TypeBuilder<GroundMechanics>& t);

private:
    void SetGrounderEnabled(bool on);
    // A plain pointer, null until assigned, so nothing may go through it before then.
    PhysicsWorld* physics_ = nullptr;
    int forward_ = 0, turn_ = 0, onGround_ = 0, canMove_ = 0, jumpHeight_ = 0, jumpForward_ = 0;
};

}  // namespace kh
