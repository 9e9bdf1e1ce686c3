// Registration of the learning mini-games.
#include "game/learning/LearningTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/learning/AnsBtn.h"
#include "game/learning/Fan.h"
#include "game/learning/GetAnswer.h"
#include "game/learning/ImageQuestions.h"
#include "game/learning/MathsQuestion.h"
#include "game/learning/MissingLetters.h"
#include "game/learning/MultipleOptions.h"
#include "game/learning/MultipleQuestions.h"
#include "game/learning/OptionButton.h"
#include "game/learning/QuesManager.h"

namespace kh {

// The record types go in ahead of the scripts, and each script is added with Script as its base. A
// new mini-game script needs its include and a line here.
void LearningTypes::Register(TypeRegistrar& r) {
    // MPQuestions is the question entry that MissingLetters reads its picture, its answer sprites
    // and the right index from.
    r.Record<MPQuestions>();
    r.Record<QueDataHolder>();
    r.Add<Fan, Script>();
    r.Add<MissingLetters, Script>();
    r.Add<MultipleQuestions, Script>();
    r.Add<MultipleOptions, Script>();
    r.Add<GetAnswer, Script>();
    r.Add<AnsBtn, Script>();
    r.Add<OptionButton, Script>();
    r.Add<QuesManager, Script>();
    r.Add<ImageQuestions, Script>();
    r.Add<MathsQuestion, Script>();
}

}  // namespace kh
