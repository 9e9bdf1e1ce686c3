// Delayed enable relay.
#include "game/activities/EventTriggersDelay.h"

namespace kh {

// Each enable starts a coroutine that waits EnableDelay seconds and then runs OnEnableEvent if it
// has entries.
void EventTriggersDelay::OnEnable() { StartRoutine(FireAfterDelay(EnableDelay)); }

Routine EventTriggersDelay::FireAfterDelay(float delay) {
    co_await WaitSeconds{delay};
    if (!OnEnableEvent.empty()) OnEnableEvent.Invoke();
}

}  // namespace kh
