// Registration of the scene event relays.
#include "game/activities/RelayTypes.h"

#include "game/activities/ButtonInvoker.h"
#include "game/activities/ConditionalTriggerEvents.h"
#include "game/activities/DelayTriggerEvent.h"
#include "game/activities/EventTriggers.h"
#include "game/activities/EventTriggersDelay.h"
#include "game/activities/LookAtTrigger.h"
#include "game/activities/MakeChildEvent.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

void RegisterRelayTypes(TypeRegistry& r) {
    if (r.Find("EventTriggers")) return;  // already part of this registry
    r.Add<EventTriggers, Script>("EventTriggers");
    r.Add<EventTriggersDelay, Script>("EventTriggersDelay");
    r.Add<ConditionalTriggerEvents, Script>("ConditionalTriggerEvents");
    r.Add<DelayTriggerEvent, Script>("DelayTriggerEvent");
    r.Add<ButtonInvoker, Script>("ButtonInvoker");
    r.Add<MakeChildEvent, Script>("MakeChildEvent");
    r.Add<LookAtTrigger, Script>("LookAtTrigger");
}

}  // namespace kh
