// Registration of the cutscene scripts.
#include "world/TimelineController.h"
#include "world/TimelineEvents.h"
#include "world/TimelineHandler.h"
#include "world/TimelineManager.h"
#include "world/WorldTypes.h"

namespace kh {

// Adds the cutscene scripts to the registry once, taking an existing TimelineManager entry as the
// sign that the work is done; the timeline and virtual camera types go in before the scripts.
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
