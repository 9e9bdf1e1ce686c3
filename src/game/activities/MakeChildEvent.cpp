// Carry zone: reparenting on trigger contact.
#include "game/activities/MakeChildEvent.h"

namespace kh {

void MakeChildEvent::OnTriggerEnter(Collider& other) { Relay(other, true); }

void MakeChildEvent::OnTriggerExit(Collider& other) { Relay(other, false); }

void MakeChildEvent::Relay(Collider& other, bool entering) {
    ForEachListedTag(other, [this, entering](Collider& c) {
        SceneObject& o = c.object();
        // An object on its way out keeps its place in the tree until the engine releases it.
        if (o.alive() && object().alive()) o.SetParent(entering ? &object() : nullptr, true);
        EventList& list = entering ? OnTriggerEnterEvent : OnTriggerExitEvent;
        if (!list.empty()) list.Invoke();
    });
}

}  // namespace kh
