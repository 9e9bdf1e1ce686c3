// The game's camera rig scripts: the camera manager, the shaker and the update-method switch.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"

namespace kh {

struct CameraRigTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
