// The virtual cameras, the brain that blends between them, the car's chase camera and their records.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

struct VirtualCameraTypes {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
