// Lifecycle relay hooks.
#include "game/activities/EventTriggers.h"

namespace kh {

// Each lifecycle hook runs its own event list when that list has entries; the hooks share no state
// and do not depend on one another.
void EventTriggers::OnCreate() {
    if (!OnAwakeEvent.empty()) OnAwakeEvent.Invoke();
}

void EventTriggers::OnEnable() {
    if (!OnEnableEvent.empty()) OnEnableEvent.Invoke();
}

void EventTriggers::OnStart() {
    if (!OnStartEvent.empty()) OnStartEvent.Invoke();
}

void EventTriggers::OnDisable() {
    if (!OnDisableEvents.empty()) OnDisableEvents.Invoke();
}

}  // namespace kh
