// The scene's own registered types: SceneObject, Component and Script, the bases of every script.
#pragma once

namespace kh {

class TypeRegistry;

void RegisterSceneTypes(TypeRegistry& registry);
// Makes them part of the process-wide registry; every other registration builds on them.
void UseSceneTypes();

}  // namespace kh
