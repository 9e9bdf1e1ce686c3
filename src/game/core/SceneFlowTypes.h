// Registration of the scene-flow scripts: splash, loading cover, main menu, back key, fade-in and the gameplay starter.
#pragma once

namespace kh {

class TypeRegistry;

// Adds the scene-flow script types; a second call on the same registry does nothing.
void RegisterSceneFlowTypes(TypeRegistry& registry);

}  // namespace kh
