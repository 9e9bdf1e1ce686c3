// The player's side of cutscene mode: no state machine on the root animator, no foot grounding, and
// the avatar loose in the world while a timeline moves it; all put back afterwards.
#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/IK.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class TimelineHandler : public Script {
public:
    std::string AnimatorController;  // the animator's controller when this was created
    Ref<Animator> m_Animator;
    Ref<GrounderIK> grounder;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;

    void OnCreate() override { Init(); }

    void Init();
    void IsTimeLine(bool on);

    static void Reflect(TypeBuilder<TimelineHandler>& t) {
        t.op("IsTimeLine", &TimelineHandler::IsTimeLine).op("Init", &TimelineHandler::Init);
    }

private:
    // Whether `avatar` is this object or one of its parents, which cannot be hung under it.
    bool HoldsThisObject(const SceneObject& avatar) const;
};

}  // namespace kh
