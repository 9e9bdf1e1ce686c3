// Delayed enable relay: runs an event list a set time after its object is enabled.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class EventTriggersDelay : public Script {
public:
    float EnableDelay = 0;  // seconds of scaled time; 0 fires on the next frame
    EventList OnEnableEvent;

    // Deactivating the object before the delay is over stops the wait, so nothing fires.
    void OnEnable() override;

    static void Reflect(TypeBuilder<EventTriggersDelay>& t) {
        t.field("EnableDelay", &EventTriggersDelay::EnableDelay)
            .field("OnEnableEvent", &EventTriggersDelay::OnEnableEvent);
    }

private:
    Routine FireAfterDelay(float delay);
};

}  // namespace kh
