// The story engine's types: activities, tasks, character actions and the HUD.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"
#include "game/world/FollowerTypes.h"

namespace kh {

struct ActivityTypes {
    using Needs = TypeModules<EngineTypes, FollowerTypes>;  // actions switch hand IK
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
