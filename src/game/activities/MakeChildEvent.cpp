// Carry zone: reparenting on trigger contact.
#include "game/activities/MakeChildEvent.h"

#include "engine/physics/Colliders.h"
#include "engine/scene/SceneObject.h"

namespace kh {

void MakeChildEvent::OnTriggerEnter(Collider& other) { Relay(other, true); }

void MakeChildEvent::OnTriggerExit(Collider& other) { Relay(other, false); }

void MakeChildEvent::Relay(Collider& other, bool entering) {
    // The lists may destroy either side, so both are held by handle and checked each round.
    const Ref<Component> self(this);
    const Ref<Collider> contact(&other);
    for (size_t i = 0; i < TriggerTags.size(); ++i) {
        Collider* c = contact.get();
        if (!c || !c->alive()) return;
        SceneObject& o = c->object();
        if (!o.CompareTag(TriggerTags[i])) continue;
        // An object on its way out keeps its place in the tree until the engine releases it.
        if (o.alive() && object().alive()) o.SetParent(entering ? &object() : nullptr, true);
        EventList& list = entering ? OnTriggerEnterEvent : OnTriggerExitEvent;
        if (!list.empty()) list.Invoke();
        if (!self.get()) return;
    }
}

}  // namespace kh
