// Base of the trigger zones: a tag filter and the lists to run when a tagged collider enters or leaves.
#pragma once
#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace kh {

class TriggerZone : public Script {
public:
    std::vector<std::string> TriggerTags{"Player"};
    EventList OnTriggerEnterEvent;
    EventList OnTriggerExitEvent;

protected:
    // The zone's fields, under the names scene data uses, on a zone type's own registration.
    template <class T>
    static void ReflectZone(TypeBuilder<T>& t) {
        t.template field<std::vector<std::string>>("TriggerTags", &T::TriggerTags)
            .template field<EventList>("OnTriggerEnterEvent", &T::OnTriggerEnterEvent)
            .template field<EventList>("OnTriggerExitEvent", &T::OnTriggerExitEvent);
    }

    // Runs fn(contact) once for each listed tag the contact carries, in list order (a tag listed
    // twice runs twice). fn runs scene lists, which may destroy either side, so both are held by
    // handle: the loop ends once the contact is gone or going, or this zone is gone.
    template <class Fn>
    void ForEachListedTag(Collider& other, Fn&& fn) {
        const Ref<Component> self(this);
        const Ref<Collider> contact(&other);
        for (size_t i = 0; i < TriggerTags.size(); ++i) {
            Collider* c = contact.get();
            if (!c || !c->alive()) return;
            if (!c->object().CompareTag(TriggerTags[i])) continue;
            fn(*c);
            if (!self.get()) return;
        }
    }
};

}  // namespace kh
