// Marks the span of a cutscene: scene data keeps its object active exactly while the cutscene runs.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class TimelineEvents : public Script {
public:
    bool SkipAble = false;  // kept for the content; nothing reads it
    EventList OnTimelineStart;
    EventList OnTimelineEnd;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<TimelineEvents>& t) {
        t.field("SkipAble", &TimelineEvents::SkipAble)
            .field("OnTimelineStart", &TimelineEvents::OnTimelineStart)
            .field("OnTimelineEnd", &TimelineEvents::OnTimelineEnd);
    }

private:
    void Mode(bool on);
    bool warnedNoManager_ = false;
};

}  // namespace kh
