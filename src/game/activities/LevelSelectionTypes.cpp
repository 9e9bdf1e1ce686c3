// The level-selection script, as scene data names it.
#include "game/activities/LevelSelectionTypes.h"

#include "game/activities/ActivitySelection.h"
#include "engine/ui/UI.h"

namespace kh {

void RegisterLevelSelectionTypes(TypeRegistry& r) {
    RegisterUITypes(r);  // Button and Slider, named by the fields below
    if (r.Find("ActivitySelection")) return;
    r.Add<ActivitySelection, Script>("ActivitySelection");
}

}  // namespace kh
