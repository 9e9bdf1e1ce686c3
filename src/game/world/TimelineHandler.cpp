// Cutscene mode on the player's root object.
#include "game/world/TimelineHandler.h"

#include <string>

#include "engine/scene/SceneObject.h"
#include "game/core/GameManager.h"

namespace kh {

void TimelineHandler::Init() {
    m_Animator = Ref<Animator>(object().GetComponent<Animator>());
    AnimatorController = m_Animator ? m_Animator->controller : std::string();
    grounder = Ref<GrounderIK>(object().GetComponent<GrounderIK>());
    collider = Ref<Collider>(object().GetComponent<Collider>());
    rigidbody = Ref<Rigidbody>(object().GetComponent<Rigidbody>());
}

bool TimelineHandler::HoldsThisObject(const SceneObject& avatar) const {
    for (const SceneObject* ancestor = &object(); ancestor; ancestor = ancestor->parent())
        if (ancestor == &avatar) return true;
    return false;
}

void TimelineHandler::IsTimeLine(bool on) {
    const std::string where = "TimelineHandler on '" + object().Path() + "'";
    // The timeline poses the avatar itself while the state machine is off.
    if (Animator* animator = m_Animator.get())
        animator->SetController(on ? std::string_view() : std::string_view(AnimatorController));
    else log().Error(where + ": no Animator to switch the state machine of");

    GameManager* gm = GameManager::Instance(engine());
    Animator* avatarAnimator = gm ? gm->PlayerAvatar.get() : nullptr;
    SceneObject* avatar = avatarAnimator ? &avatarAnimator->object() : nullptr;

    // The feet may sit on the model rather than on the root; while the cutscene has the model
    // detached, they are still found on it.
    GrounderIK* feet = object().GetComponentInChildren<GrounderIK>(true);
    if (!feet && avatar) feet = avatar->GetComponentInChildren<GrounderIK>(true);
    grounder = Ref<GrounderIK>(feet);
    if (feet) feet->SetEnabled(!on);

    if (!avatar) log().Error(where + ": no player avatar to " + (on ? "detach" : "re-attach"));
    // An avatar that is this object or holds it can be neither loosened from it nor hung under it.
    const bool holdsUs = avatar && HoldsThisObject(*avatar);
    if (holdsUs)
        log().Error(where + ": the player avatar '" + avatar->Path() +
                    "' is this object or above it; it stays where it is");

    if (on) {
        if (avatar && !holdsUs) avatar->SetParent(nullptr);
        return;
    }
    if (avatar && !holdsUs) {
        avatar->SetParent(&object());
        avatar->transform().SetLocalPosition(Vec3(0));
        avatar->transform().SetLocalRotation(Quat(1, 0, 0, 0));
    }
    if (gm) gm->PlayerStatus(0.1f);
    else log().Error(where + ": no GameManager to refresh the player after the cutscene");
}

}  // namespace kh
