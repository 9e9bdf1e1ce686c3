// The particle system scene data places.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

struct ParticleTypes {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
