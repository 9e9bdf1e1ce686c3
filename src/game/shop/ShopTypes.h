// The shop counters, the hat and outfit scripts and the necklace.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "game/activities/ActivityTypes.h"
#include "game/core/CoreTypes.h"
#include "game/world/WorldTypes.h"

namespace kh {

struct ShopTypes {
    using Needs = TypeModules<CoreTypes, ActivityTypes, WorldTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
