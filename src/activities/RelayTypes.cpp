// Registration of the scene event relays.
#include "activities/RelayTypes.h"

#include "activities/ButtonInvoker.h"
#include "activities/ConditionalTriggerEvents.h"
#include "activities/DelayTriggerEvent.h"
#include "activities/EventTriggers.h"
#include "activities/EventTriggersDelay.h"
#include "activities/LookAtTrigger.h"
#include "activities/MakeChildEvent.h"
#include "platform/TypeRegistry.h"

namespace kh {

// Adds the relay scripts to a type registry under their scene-data names, all with Script as their
// base, and leaves a registry that already has them untouched.
void RegisterRelayTypes(TypeRegistry& r) {
    if (r.Find("EventTriggers")) return;  // already part of this registry
    // The check above looks for this very name; if it were dropped or renamed here alone, a second
    // call would add the group again.
    r.Add<EventTriggers, Script>("EventTriggers");
    r.Add<EventTriggersDelay, Script>("EventTriggersDelay");
    r.Add<ConditionalTriggerEvents, Script>("ConditionalTriggerEvents");
    r.Add<DelayTriggerEvent, Script>("DelayTriggerEvent");
    r.Add<ButtonInvoker, Script>("ButtonInvoker");
    r.Add<MakeChildEvent, Script>("MakeChildEvent");
    r.Add<LookAtTrigger, Script>("LookAtTrigger");
}

}  // namespace kh
