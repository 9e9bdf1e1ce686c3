// The physics types scene data names: colliders, the rigid body and their enums.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

struct PhysicsTypes {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
