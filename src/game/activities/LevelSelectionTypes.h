// The level-selection screen's script.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"
#include "game/core/SceneFlowTypes.h"

namespace kh {

struct LevelSelectionTypes {
    using Needs = TypeModules<EngineTypes, SceneFlowTypes>;  // the grown-ups' gate
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
