// Lifecycle relay: runs a scene-set event list when its object is created, enabled, started or disabled.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class EventTriggers : public Script {
public:
    EventList OnAwakeEvent;
    EventList OnEnableEvent;
    EventList OnStartEvent;
    EventList OnDisableEvents;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<EventTriggers>& t) {
        t.field("OnAwakeEvent", &EventTriggers::OnAwakeEvent)
            .field("OnEnableEvent", &EventTriggers::OnEnableEvent)
            .field("OnStartEvent", &EventTriggers::OnStartEvent)
            .field("OnDisableEvents", &EventTriggers::OnDisableEvents);
    }
};

}  // namespace kh
