// The navigation components scene data places.
#pragma once
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeModules.h"

namespace kh {

struct NavTypes {
    using Needs = TypeModules<PhysicsTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
