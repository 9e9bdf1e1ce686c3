// The family followers, their placing, the hand IK switch and the animator-state bool setter.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"

namespace kh {

struct FollowerTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
