// The line renderer scene data places, with its alignment and texture modes.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

struct LineRendererTypes {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
