// The exercise zones, workouts and the player's rep handler.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "game/activities/ActivityTypes.h"
#include "game/world/WorldTypes.h"

namespace kh {

struct WorkoutTypes {
    using Needs = TypeModules<ActivityTypes, WorldTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
