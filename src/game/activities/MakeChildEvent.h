// Carry zone: a tagged object entering the trigger rides along as a child of this object until it leaves.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

class MakeChildEvent : public Script {
public:
    std::vector<std::string> TriggerTags{"Player"};
    EventList OnTriggerEnterEvent;
    EventList OnTriggerExitEvent;

    // Each listed tag the other object carries reparents it (world pose kept) and runs the list.
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Reflect(TypeBuilder<MakeChildEvent>& t) {
        t.field("TriggerTags", &MakeChildEvent::TriggerTags)
            .field("OnTriggerEnterEvent", &MakeChildEvent::OnTriggerEnterEvent)
            .field("OnTriggerExitEvent", &MakeChildEvent::OnTriggerExitEvent);
    }

private:
    void Relay(Collider& other, bool entering);
};

}  // namespace kh
