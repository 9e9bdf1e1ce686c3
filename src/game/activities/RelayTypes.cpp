// Registration of the scene event relays.
#include "game/activities/RelayTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/activities/ButtonInvoker.h"
#include "game/activities/ConditionalTriggerEvents.h"
#include "game/activities/DelayTriggerEvent.h"
#include "game/activities/EventTriggers.h"
#include "game/activities/EventTriggersDelay.h"
#include "game/activities/LookAtTrigger.h"
#include "game/activities/MakeChildEvent.h"

namespace kh {

// Registers the relay scripts, all directly under Script. MakeChildEvent and LookAtTrigger have
// TriggerZone as their C++ base, but it is not added here; each puts the zone's fields on its own
// registration through ReflectZone.
void RelayTypes::Register(TypeRegistrar& r) {
    r.Add<EventTriggers, Script>();
    r.Add<EventTriggersDelay, Script>();
    r.Add<ConditionalTriggerEvents, Script>();
    r.Add<DelayTriggerEvent, Script>();
    r.Add<ButtonInvoker, Script>();
    r.Add<MakeChildEvent, Script>();
    r.Add<LookAtTrigger, Script>();
}

}  // namespace kh
