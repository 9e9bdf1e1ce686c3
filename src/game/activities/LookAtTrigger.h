// Attention zone: when a tagged object enters the trigger, the lookers turn toward it and a list runs.
#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "game/activities/TriggerZone.h"

namespace kh {

class LookAtTrigger : public TriggerZone {
public:
    std::vector<Ref<SceneObject>> Looker;

    // Lookers turn only when there is an enter list to run.
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The turn about the vertical axis of the rotation facing `direction` (+Z forward, +Y up);
    // identity for a zero or vertical direction, which has no heading.
    static Quat HeadingToward(const Vec3& direction);

    static void Reflect(TypeBuilder<LookAtTrigger>& t) {
        ReflectZone(t);
        t.field("Looker", &LookAtTrigger::Looker);
    }

private:
    void TurnLookers(const Ref<SceneObject>& target);
    bool reportedGoneLooker_ = false;
};

}  // namespace kh
