// The picture quiz.
#include "game/minigames/learning/MultipleQuestions.h"

namespace kh {

// The wait keeps the answered question on screen for two seconds before SetCurrentQuestion draws
// the next one.
Routine MultipleQuestions::ShowNextQuestion() {
    co_await WaitSeconds{2};
    SetCurrentQuestion();
}

Routine MultipleQuestions::StopCampos() {
    if (Nidle) Nidle->SetEnabled(true);
    co_await WaitSeconds{2};
    if (Nidle) Nidle->SetEnabled(false);
}

}  // namespace kh
