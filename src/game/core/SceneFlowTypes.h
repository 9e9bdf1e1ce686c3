// The scene-flow scripts: splash, loading cover, main menu, back key, fade-in and the gameplay starter.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"

namespace kh {

struct SceneFlowTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
