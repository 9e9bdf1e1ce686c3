// Registration of the true/false quiz and the selection games.
#include "game/learning/SelectionTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/learning/PromptCard.h"
#include "game/learning/QuestionManager.h"
#include "game/learning/QuestionPrompts.h"
#include "game/learning/Questions.h"
#include "game/learning/SelectThing.h"
#include "game/learning/SelectVegitables.h"
#include "game/learning/ThingsSelection.h"

namespace kh {

// Registers the two record types, Questions and PromptCard, which name no base, along with the
// five component types, which name Script as theirs. Each record is entered just ahead of the
// script that follows it.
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
