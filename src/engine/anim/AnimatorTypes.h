// The animator and the bone mapping record its scene fields use.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

struct AnimatorTypes {
    using Needs = TypeModules<SceneTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
