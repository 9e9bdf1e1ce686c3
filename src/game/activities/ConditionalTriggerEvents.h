// Call relay: an operation other event lists can call to run this one's list.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class ConditionalTriggerEvents : public Script {
public:
    EventList OnTriggerEvent;

    void OnEvent();

    static void Reflect(TypeBuilder<ConditionalTriggerEvents>& t) {
        t.field("OnTriggerEvent", &ConditionalTriggerEvents::OnTriggerEvent)
            .op("OnEvent", &ConditionalTriggerEvents::OnEvent);
    }
};

}  // namespace kh
