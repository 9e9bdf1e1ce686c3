// Puts a character's hands on targets (and the fingers in a grip) while an action or a prop needs it.
#include "game/world/StateIK.h"

namespace kh {

void StateIK::OnEnable() {
    if (!HandleFromActionTrigger) SetIk(true);
}

void StateIK::OnDisable() {
    if (!HandleFromActionTrigger) SetIk(false);
}

void StateIK::Effect(IKEffector& effector, const Ref<SceneObject>& hand, float w) const {
    if (!hand) return;
    // Switching off keeps the target: only the weights drop, so the hand eases back to its animation.
    effector.target = hand;
    if (EffectPostion) effector.positionWeight = w;
    if (EffectRotation) effector.rotationWeight = w;
}

void StateIK::Pose(HandPoser* poser, const Ref<SceneObject>& pose, bool on) {
    if (!poser) return;
    poser->poseRoot = on ? pose : Ref<SceneObject>();
    poser->SetEnabled(on);
}

void StateIK::SetIk(bool on) {
    const float w = on ? 1.0f : 0.0f;
    FullBodyIK* body = Body.get();
    if (body) {
        Effect(body->leftHand, LeftHand, w);
        Effect(body->rightHand, RightHand, w);
    } else if (LeftHand || RightHand) {
        log().Error("StateIK on '" + object().Path() + "' has hand targets but no Body to move");
    }
    Pose(RightHandPoser.get(), RightHandPoseTransfrom, on);
    Pose(LeftHandPoser.get(), LeftHandPoseTransForm, on);
}

}  // namespace kh
