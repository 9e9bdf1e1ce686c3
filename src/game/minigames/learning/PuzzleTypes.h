// The matching puzzle: its manager, pieces and drop zones.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "game/activities/RelayTypes.h"

namespace kh {

struct PuzzleTypes {
    using Needs = TypeModules<RelayTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
