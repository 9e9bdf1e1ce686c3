// The true/false quiz and the three pick-the-right-thing games.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"
#include "game/activities/ActivityTypes.h"

namespace kh {

struct SelectionTypes {
    using Needs = TypeModules<EngineTypes, ActivityTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
