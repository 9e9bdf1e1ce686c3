// Cutscene mode and the start and end lists, from the span marker's activation.
#include "game/world/TimelineEvents.h"

#include "engine/scene/SceneObject.h"
#include "game/world/TimelineManager.h"

namespace kh {

void TimelineEvents::OnEnable() {
    Mode(true);
    OnTimelineStart.Invoke();
}

void TimelineEvents::OnDisable() {
    Mode(false);
    OnTimelineEnd.Invoke();
}

void TimelineEvents::Mode(bool on) {
    if (TimelineManager* tm = TimelineManager::Instance(engine())) {
        tm->isTimeLine(on);
        return;
    }
    if (warnedNoManager_) return;
    warnedNoManager_ = true;
    log().Error("TimelineEvents on '" + object().Path() + "': no TimelineManager to switch cutscene mode");
}

}  // namespace kh
