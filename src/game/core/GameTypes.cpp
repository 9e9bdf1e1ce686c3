// Installing the game's types in the process-wide registry.
#include "game/core/GameTypes.h"

#include "engine/reflect/TypeRegistry.h"

namespace kh {

void UseGameTypes() { Registry().Install<GameTypes>(); }

}  // namespace kh
