// Registration of the true/false quiz and the selection games.
#include "game/minigames/learning/SelectionTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/minigames/learning/PromptCard.h"
#include "game/minigames/learning/QuestionManager.h"
#include "game/minigames/learning/QuestionPrompts.h"
#include "game/minigames/learning/Questions.h"
#include "game/minigames/learning/SelectThing.h"
#include "game/minigames/learning/SelectVegitables.h"
#include "game/minigames/learning/ThingsSelection.h"

namespace kh {

// Registers plain data structs with Record and components with Add, naming Script as their base.
// Questions and PromptCard are entered ahead of QuestionManager and QuestionPrompts, which hold
// lists of them; a new game of this group needs its own line here.
void SelectionTypes::Register(TypeRegistrar& r) {
    r.Record<Questions>();
    r.Add<QuestionManager, Script>();
    r.Record<PromptCard>();
    r.Add<QuestionPrompts, Script>();
    r.Add<SelectThing, Script>();
    r.Add<SelectVegitables, Script>();
    r.Add<ThingsSelection, Script>();
}

}  // namespace kh
