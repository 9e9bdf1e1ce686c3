// The carried prop.
#include "game/world/PickUpStuff.h"

#include "game/core/GameManager.h"

namespace kh {

void PickUpStuff::PickAndDrop(bool status) {
    if (GameManager* gm = GameManager::Instance(engine())) {
        m_Animator = gm->Player;
        Animator* player = m_Animator.get();
        Holder = Ref<SceneObject>(player ? &player->object() : nullptr);
    } else {
        log().Error("PickUpStuff on '" + object().Path() + "': no GameManager, so no player to hold it");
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
            t.SetPositionAndRotation(bone->position() + turn * PosOffset, turn * QuatFromEulerDegrees(RotationOffset));
        }
    }
    if (LerpPosition) {
        t.SetPosition(bone->position() + t.forward() * PositionOffset.z + t.up() * PositionOffset.y +
                      t.right() * PositionOffset.x);
    }
}

}  // namespace kh
