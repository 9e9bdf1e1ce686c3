// Registration of the cutscene scripts.
#include "game/world/TimelineController.h"
#include "game/world/TimelineEvents.h"
#include "game/world/TimelineHandler.h"
#include "game/world/TimelineManager.h"
#include "game/world/WorldTypes.h"

namespace kh {

void RegisterCutsceneTypes(TypeRegistry& r) {
    if (r.Find("TimelineManager")) return;
    RegisterTimelineTypes(r);
    RegisterVirtualCameraTypes(r);
    r.Add<TimelineController, Script>("TimelineController");
    r.Add<TimelineManager, Script>("TimelineManager");
    r.Add<TimelineHandler, Script>("TimelineHandler");
    r.Add<TimelineEvents, Script>("TimelineEvents");
}

}  // namespace kh
