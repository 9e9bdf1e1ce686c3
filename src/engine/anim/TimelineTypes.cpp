// Registration of the timeline player, its wrap modes and its binding record.
#include "engine/anim/TimelineTypes.h"

#include "engine/anim/PlayableDirector.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void TimelineTypes::Register(TypeRegistrar& r) {
    r.Enum<DirectorWrapMode>({{"None", 0}, {"Loop", 1}, {"Hold", 2}});
    r.Record<TimelineBinding>();
    r.Add<PlayableDirector, Component>();
}

}  // namespace kh
