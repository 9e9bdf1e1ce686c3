// Registration of the level-selection script.
#include "game/activities/LevelSelectionTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/activities/ActivitySelection.h"

namespace kh {

void LevelSelectionTypes::Register(TypeRegistrar& r) { r.Add<ActivitySelection, Script>(); }

}  // namespace kh
