// Attention zone: when a tagged object enters the trigger, the lookers turn toward it and a list runs.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/reflect/EventList.h"
#include "engine/base/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

class LookAtTrigger : public Script {
public:
    std::vector<std::string> TriggerTags{"Player"};
    std::vector<Ref<SceneObject>> Looker;
    EventList OnTriggerEnterEvent;
    EventList OnTriggerExitEvent;

    // Lookers turn only when there is an enter list to run.
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The turn about the vertical axis of the rotation facing `direction` (+Z forward, +Y up);
    // identity for a zero or vertical direction, which has no heading.
    static Quat HeadingToward(const Vec3& direction);

    static void Reflect(TypeBuilder<LookAtTrigger>& t) {
        t.field("TriggerTags", &LookAtTrigger::TriggerTags)
            .field("Looker", &LookAtTrigger::Looker)
            .field("OnTriggerEnterEvent", &LookAtTrigger::OnTriggerEnterEvent)
            .field("OnTriggerExitEvent", &LookAtTrigger::OnTriggerExitEvent);
    }

private:
    void TurnLookers(const Ref<SceneObject>& target);
    bool reportedGoneLooker_ = false;
};

}  // namespace kh
