// Tag-filtered trigger lists.
#include "game/activities/TriggerEvents.h"

namespace kh {

// Both handlers leave the tag filter to ForEachListedTag and run their list from its callback,
// without using the contact.
void TriggerEvents::OnTriggerEnter(Collider& other) {
    ForEachListedTag(other, [this](Collider&) { OnTriggerEnterEvent.Invoke(); });
}

void TriggerEvents::OnTriggerExit(Collider& other) {
    ForEachListedTag(other, [this](Collider&) { OnTriggerExitEvent.Invoke(); });
}

}  // namespace kh
