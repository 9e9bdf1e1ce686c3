// Installing the engine's types in the process-wide registry.
#include "engine/types/EngineTypes.h"

#include "engine/reflect/TypeRegistry.h"

namespace kh {

void UseEngineTypes() { Registry().Install<EngineTypes>(); }

}  // namespace kh
