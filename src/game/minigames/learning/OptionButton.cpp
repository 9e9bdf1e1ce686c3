// An answer button of the text quiz.
#include "game/minigames/learning/OptionButton.h"

#include "engine/scene/SceneObject.h"
#include "game/minigames/learning/AnswerIndex.h"
#include "game/minigames/learning/MultipleOptions.h"

namespace kh {

// Both links are looked up here and not at each click, so moving the button under another quiz
// later does not change where it reports.
void OptionButton::OnStart() {
    anim = Ref<Animator>(object().GetComponent<Animator>());
    multipleOptions = Ref<MultipleOptions>(object().GetComponentInParent<MultipleOptions>(true));
}

void OptionButton::CheckAnswer() {
    int index = 0;
    // The object's name carries the answer, so renaming a button changes what it reports or turns
    // its click into an error line.
    if (!ParseAnswerIndex(object().name, index)) {
        log().Error("OptionButton on '" + object().Path() + "': the button's name is not an option index");
        return;
    }
    MultipleOptions* quiz = multipleOptions.get();
    if (!quiz) {
        log().Error("OptionButton on '" + object().Path() + "': no MultipleOptions on it or above it");
        return;
    }
    quiz->CheckAnswer(index, anim.get());
}

}  // namespace kh
