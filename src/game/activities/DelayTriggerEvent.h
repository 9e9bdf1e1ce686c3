// Countdown relay: after a given time runs an event list, optionally counting the seconds down on a label.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RichText.h"

namespace kh {

class DelayTriggerEvent : public Script {
public:
    EventList Events;
    Ref<SceneObject> FocusPoint;  // kept for scene data; nothing reads it
    bool foucsAuto = false;       // kept for scene data; nothing reads it
    Ref<RichText> TimerText;      // optional countdown label, shown while counting and hidden after

    // Starts a countdown of `time` seconds (scaled); each call runs its own.
    void TriggerEvent(float time);

    static void Reflect(TypeBuilder<DelayTriggerEvent>& t) {
        t.field("Events", &DelayTriggerEvent::Events)
            .field("FocusPoint", &DelayTriggerEvent::FocusPoint)
            .field("foucsAuto", &DelayTriggerEvent::foucsAuto)
            .field("TimerText", &DelayTriggerEvent::TimerText)
            .op("TriggerEvent", &DelayTriggerEvent::TriggerEvent);
    }

private:
    Routine Countdown(float time);
    // The label, or null; a label that was set but has gone is reported once.
    RichText* Label();
    bool reportedGoneLabel_ = false;
};

}  // namespace kh
