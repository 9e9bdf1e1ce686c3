// A trigger zone that runs its lists when a collider with one of its tags enters or leaves.
#pragma once
#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/scene/Engine.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

class TriggerEvents : public Script {
public:
    std::vector<std::string> TriggerTags{"Player"};
    EventList OnTriggerEnterEvent;
    EventList OnTriggerExitEvent;

    // Once per listed tag the collider carries (a tag listed twice runs twice).
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Reflect(TypeBuilder<TriggerEvents>& t) {
        t.field("TriggerTags", &TriggerEvents::TriggerTags)
            .field("OnTriggerEnterEvent", &TriggerEvents::OnTriggerEnterEvent)
            .field("OnTriggerExitEvent", &TriggerEvents::OnTriggerExitEvent);
    }
};

}  // namespace kh
