// An answer button of the missing-letter quiz.
#include "game/learning/GetAnswer.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/learning/AnswerIndex.h"
#include "game/learning/MissingLetters.h"

namespace kh {

void GetAnswer::OnStart() { anim = Ref<Animator>(object().GetComponent<Animator>()); }

// MissingLetters names the buttons it clones "0", "1", "2" in option order, and the index is read
// back from that name: the third button submits 2.
void GetAnswer::CheckAnswer() {
    int index = 0;
    if (!ParseAnswerIndex(object().name, index)) {
        log().Error("GetAnswer on '" + object().Path() + "': the button's name is not an option index");
        return;
    }
    MissingLetters* quiz = MissingLetters::Instance(engine());
    if (!quiz) {
        log().Error("GetAnswer on '" + object().Path() + "': there is no MissingLetters to answer");
        return;
    }
    // The quiz tests the animator before playing on it, so a button without one can still answer.
    quiz->CheckAnswer(index, anim.get());
}

}  // namespace kh
