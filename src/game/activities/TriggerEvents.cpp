// Tag-filtered trigger lists.
#include "game/activities/TriggerEvents.h"

namespace kh {

void TriggerEvents::OnTriggerEnter(Collider& other) {
    for (const auto& tag : TriggerTags)
        if (other.object().tag == tag) OnTriggerEnterEvent.Invoke();
}

void TriggerEvents::OnTriggerExit(Collider& other) {
    for (const auto& tag : TriggerTags)
        if (other.object().tag == tag) OnTriggerExitEvent.Invoke();
}

}  // namespace kh
