// Registration of the learning mini-games.
#include "game/minigames/learning/LearningTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/minigames/learning/AnsBtn.h"
#include "game/minigames/learning/Fan.h"
#include "game/minigames/learning/GetAnswer.h"
#include "game/minigames/learning/ImageQuestions.h"
#include "game/minigames/learning/MathsQuestion.h"
#include "game/minigames/learning/MissingLetters.h"
#include "game/minigames/learning/MultipleOptions.h"
#include "game/minigames/learning/MultipleQuestions.h"
#include "game/minigames/learning/OptionButton.h"
#include "game/minigames/learning/QuesManager.h"

namespace kh {

// The two records are plain question data and have no base, while the components are added under
// Script. Shared bases such as PictureSpellingQuiz and QuizOptionButton get no entry of their own,
// so each type's Reflect has to name the inherited members it exposes. A new quiz or button in
// this group needs its own line here.
void LearningTypes::Register(TypeRegistrar& r) {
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
