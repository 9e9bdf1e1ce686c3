// The park ride's scripts and the shared particle handler.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "game/activities/ActivityTypes.h"
#include "game/world/WorldTypes.h"

namespace kh {

struct RideTypes {
    using Needs = TypeModules<ActivityTypes, WorldTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
