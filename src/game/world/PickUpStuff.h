// A prop the player carries: it sticks to one of the father's bones while picked up.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/world/StateIK.h"

namespace kh {

// While `Pick`, the prop sits at the bone plus `PosOffset` turned with the holder, and turned by
// `RotationOffset` from the holder. `LerpPosition` instead keeps it at the bone plus `PositionOffset`
// along its own axes, and wins when both apply. Until the first PickAndDrop there is no player to
// read a bone from, so the prop stays where it is. Dropped, it stays where it was last placed.
// A StateIK on the prop puts the holder's hands on it while carried.
class PickUpStuff : public Script {
public:
    HumanBone BoneToFollow = HumanBone::RightHand;
    Vec3 PositionOffset{0};
    Vec3 PosOffset{0};
    Vec3 RotationOffset{0};  // Euler degrees
    Ref<Animator> m_Animator;
    float wait = 0.5f;
    bool LerpPosition = false;
    Ref<SceneObject> Holder;
    bool Pick = false;
    Ref<StateIK> IK;

    void OnStart() override;
    void PickAndDrop(bool status);
    void OnFrame() override;

    static void Reflect(TypeBuilder<PickUpStuff>& t) {
        t.field("BoneToFollow", &PickUpStuff::BoneToFollow)
            .field("PositionOffset", &PickUpStuff::PositionOffset)
            .field("PosOffset", &PickUpStuff::PosOffset)
            .field("RotationOffset", &PickUpStuff::RotationOffset)
            .field("wait", &PickUpStuff::wait)
            .field("LerpPosition", &PickUpStuff::LerpPosition)
            .field("Pick", &PickUpStuff::Pick)
            .field("IK", &PickUpStuff::IK)
            .op("PickAndDrop", &PickUpStuff::PickAndDrop);
    }
};

}  // namespace kh
