// The scene's own registered types: SceneObject, Component and Script, the bases of every script.
#pragma once
#include "engine/reflect/TypeModules.h"

namespace kh {

struct SceneTypes {
    using Needs = TypeModules<>;
    static void Register(TypeRegistrar& r);
};

// Installs them in the process-wide registry; every engine does so when it is made.
void UseSceneTypes();

}  // namespace kh
