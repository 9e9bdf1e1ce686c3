// Call relay.
#include "game/activities/ConditionalTriggerEvents.h"

namespace kh {

void ConditionalTriggerEvents::OnEvent() {
    if (!OnTriggerEvent.empty()) OnTriggerEvent.Invoke();
}

}  // namespace kh
