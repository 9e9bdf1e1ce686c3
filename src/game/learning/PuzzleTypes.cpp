// Registration of the matching puzzle.
#include "game/learning/PuzzleTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/learning/Dragger.h"
#include "game/learning/Droper.h"
#include "game/learning/PuzzleManager.h"

namespace kh {

// Adds the matching puzzle's three component types to the registrar, each with Script named as its
// base type.
void PuzzleTypes::Register(TypeRegistrar& r) {
    r.Add<PuzzleManager, Script>();
    r.Add<Dragger, Script>();
    r.Add<Droper, Script>();
}

}  // namespace kh
