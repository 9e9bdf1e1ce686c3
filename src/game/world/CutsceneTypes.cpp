// Registration of the cutscene scripts.
#include "game/world/CutsceneTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/TimelineController.h"
#include "game/world/TimelineEvents.h"
#include "game/world/TimelineHandler.h"
#include "game/world/TimelineManager.h"

namespace kh {

// Adds the cutscene scripts to the registrar, each with Script as its base; a further cutscene
// script would need its own line in this list.
void CutsceneTypes::Register(TypeRegistrar& r) {
    r.Add<TimelineController, Script>();
    r.Add<TimelineManager, Script>();
    r.Add<TimelineHandler, Script>();
    r.Add<TimelineEvents, Script>();
}

}  // namespace kh
