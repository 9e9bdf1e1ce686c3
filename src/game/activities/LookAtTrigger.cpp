// Attention zone: lookers turn to face whoever enters.
#include "game/activities/LookAtTrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Colliders.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

// Turns the lookers when a tagged collider enters, and runs the zone's enter and exit lists. For
// each matching tag TurnLookers goes first, then the enter list. It works out one rotation from
// the zone's own position and rotation, not the looker's, and gives it to every live looker.
// HeadingToward supplies the goal: direction (1, 0, 0) gives a quarter turn about the vertical, y
// and w both about 0.707.
Quat LookAtTrigger::HeadingToward(const Vec3& direction) {
    const float length = glm::length(direction);
    // Written as a negated comparison so that a NaN length also ends here.
    if (!(length > 1e-6f)) return Quat(1, 0, 0, 0);
    const Vec3 dir = direction / length;
    if (glm::length(glm::cross(dir, kUp)) < 1e-6f) return Quat(1, 0, 0, 0);
    Quat heading = glm::quatLookAtLH(dir, kUp);  // +Z toward dir
    heading.x = 0;
    heading.z = 0;
    const float n = std::sqrt(heading.y * heading.y + heading.w * heading.w);
    if (!(n > 1e-6f)) return Quat(1, 0, 0, 0);
    heading.y /= n;
    heading.w /= n;
    return heading;
}

void LookAtTrigger::OnTriggerEnter(Collider& other) {
    const Ref<SceneObject> target(&other.object());
    ForEachListedTag(other, [this, &target](Collider&) {
        if (OnTriggerEnterEvent.empty()) return;
        TurnLookers(target);
        OnTriggerEnterEvent.Invoke();
    });
}

void LookAtTrigger::OnTriggerExit(Collider& other) {
    ForEachListedTag(other, [this](Collider&) {
        if (!OnTriggerExitEvent.empty()) OnTriggerExitEvent.Invoke();
    });
}

void LookAtTrigger::TurnLookers(const Ref<SceneObject>& target) {
    SceneObject* t = target.get();
    if (!t || !t->alive()) return;
    const Transform& own = transform();
    const Quat heading = HeadingToward(t->transform().position() - own.position());
    // From a 0.01 s frame upwards the blend is 1 and the turn is complete; a 0.004 s frame gives
    // 0.4 of it.
    const float blend = std::clamp(engine().time().deltaTime * 100.0f, 0.0f, 1.0f);
    const Quat turned = glm::slerp(own.rotation(), heading, blend);
    for (size_t i = 0; i < Looker.size(); ++i) {
        SceneObject* looker = Looker[i].get();
        if (!looker || !looker->alive()) {
            if (!reportedGoneLooker_) {
                reportedGoneLooker_ = true;
                log().Error("LookAtTrigger on '" + object().Path() + "': Looker[" + std::to_string(i) +
                            "] is not set or was destroyed; skipped");
            }
            continue;
        }
        looker->transform().SetRotation(turned);
    }
}

}  // namespace kh
