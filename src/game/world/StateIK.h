// Puts a character's hands on targets (and the fingers in a grip) while an action or a prop needs it.
#pragma once
#include "engine/anim/IK.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class StateIK : public Script {
public:
    bool HandleFromActionTrigger = true;  // false: enabling and disabling this script switches the hands
    Ref<FullBodyIK> Body;
    bool EffectPostion = true;
    bool EffectRotation = false;
    Ref<SceneObject> RightHand;
    Ref<SceneObject> LeftHand;
    Ref<HandPoser> RightHandPoser;
    Ref<HandPoser> LeftHandPoser;
    Ref<SceneObject> RightHandPoseTransfrom;
    Ref<SceneObject> LeftHandPoseTransForm;

    void OnEnable() override;
    void OnDisable() override;

    void SetIk(bool on);

    static void Reflect(TypeBuilder<StateIK>& t) {
        t.field("HandleFromActionTrigger", &StateIK::HandleFromActionTrigger)
            .field("Body", &StateIK::Body)
            .field("EffectPostion", &StateIK::EffectPostion)
            .field("EffectRotation", &StateIK::EffectRotation)
            .field("RightHand", &StateIK::RightHand)
            .field("LeftHand", &StateIK::LeftHand)
            .field("RightHandPoser", &StateIK::RightHandPoser)
            .field("LeftHandPoser", &StateIK::LeftHandPoser)
            .field("RightHandPoseTransfrom", &StateIK::RightHandPoseTransfrom)
            .field("LeftHandPoseTransForm", &StateIK::LeftHandPoseTransForm)
            .op("SetIk", &StateIK::SetIk);
    }

private:
    void Effect(IKEffector& effector, const Ref<SceneObject>& hand, float w) const;
    static void Pose(HandPoser* poser, const Ref<SceneObject>& pose, bool on);
};

}  // namespace kh
