// An answer button of the picture quiz.
#include "game/learning/AnsBtn.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/learning/AnswerIndex.h"
#include "game/learning/MultipleQuestions.h"

namespace kh {

void AnsBtn::OnStart() { anim = Ref<Animator>(object().GetComponent<Animator>()); }

// The option index is read from the object's own name, so renaming the button changes which answer
// it gives.
void AnsBtn::CheckAnswer() {
    int index = 0;
    if (!ParseAnswerIndex(object().name, index)) {
        log().Error("AnsBtn on '" + object().Path() + "': the button's name is not an option index");
        return;
    }
    // Looked up at each click, not kept from the start, so the button holds no reference to a quiz
    // that may be gone.
    MultipleQuestions* quiz = MultipleQuestions::Instance(engine());
    if (!quiz) {
        log().Error("AnsBtn on '" + object().Path() + "': there is no MultipleQuestions to answer");
        return;
    }
    quiz->CheckAnswer(index, anim.get());
}

}  // namespace kh
