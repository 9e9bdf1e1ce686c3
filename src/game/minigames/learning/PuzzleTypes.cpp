// Registration of the matching puzzle.
#include "game/minigames/learning/PuzzleTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/minigames/learning/Dragger.h"
#include "game/minigames/learning/Droper.h"
#include "game/minigames/learning/PuzzleManager.h"

namespace kh {

// Each type is added with Script as its base; a new component of the puzzle needs its own line
// here.
void PuzzleTypes::Register(TypeRegistrar& r) {
    r.Add<PuzzleManager, Script>();
    r.Add<Dragger, Script>();
    r.Add<Droper, Script>();
}

}  // namespace kh
