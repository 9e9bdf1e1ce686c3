// The world scripts' types (cameras, focus, dialogue, cutscenes), as scene data names them.
#pragma once
#include "engine/reflect/TypeRegistry.h"

namespace kh {

void RegisterWorldTypes(TypeRegistry& r);

// The parts RegisterWorldTypes calls; each does nothing the second time.
void RegisterCameraTypes(TypeRegistry& r);
void RegisterFocusTypes(TypeRegistry& r);
void RegisterDialogueTypes(TypeRegistry& r);
void RegisterCutsceneTypes(TypeRegistry& r);

}  // namespace kh
