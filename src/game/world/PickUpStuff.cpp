// The carried prop.
#include "game/world/PickUpStuff.h"

#include "engine/anim/IK.h"
#include "game/core/GameManager.h"

namespace kh {

// Keeps a carried prop on one of the player's bones. OnStart looks up the StateIK on the prop
// itself, replacing whatever IK held; PickAndDrop finds the player and switches the hands; OnFrame
// then places the prop from the bone.
void PickUpStuff::OnStart() { IK = Ref<StateIK>(object().GetComponent<StateIK>()); }

void PickUpStuff::PickAndDrop(bool status) {
    Animator* player = nullptr;
    if (GameManager* gm = GameManager::Instance(engine())) {
        m_Animator = gm->Player;
        player = m_Animator.get();
        Holder = Ref<SceneObject>(player ? &player->object() : nullptr);
    } else {
        log().Error("PickUpStuff on '" + object().Path() + "': no GameManager, so no player to hold it");
    }
    if (StateIK* hands = IK.get()) {
        // The holder's own body moves the hands; the prop only says where they go.
        if (player) hands->Body = Ref<FullBodyIK>(player->object().GetComponentInChildren<FullBodyIK>(true));
        // Body has to be set first: when HandleFromActionTrigger is false, switching the script on
        // runs SetIk, which reads Body at once.
        hands->SetEnabled(status);
    }
    Pick = status;
}

void PickUpStuff::OnFrame() {
    Animator* animator = m_Animator.get();
    if (!animator) return;
    Transform* bone = animator->GetBoneTransform(BoneToFollow);
    if (!bone) return;  // the animator has said which bone it lacks
    Transform& t = object().transform();
    if (Pick) {
        if (SceneObject* holder = Holder.get()) {
            const Quat turn = holder->transform().rotation();
            // With the holder turned 90 degrees about +Y, a PosOffset of (0, 0, 1) puts the prop 1
            // along world +X from the bone.
            t.SetPositionAndRotation(bone->position() + turn * PosOffset, turn * QuatFromEulerDegrees(RotationOffset));
        }
    }
    // Runs after the block above, so the axes read here already include this frame's turn; only
    // the position is overwritten.
    if (LerpPosition) {
        t.SetPosition(bone->position() + t.forward() * PositionOffset.z + t.up() * PositionOffset.y +
                      t.right() * PositionOffset.x);
    }
}

}  // namespace kh
