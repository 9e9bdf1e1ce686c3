// The pick-by-number game with the bubble.
#include "game/minigames/learning/ThingsSelection.h"

#include "engine/scene/Engine.h"
#include "game/minigames/learning/ItemFlight.h"

namespace kh {

// Runs a quiz in which a tap's index is compared with the current question's entry in Answers. A
// right tap goes through ButtonInput to CheckAnswer, which either ends the game or starts a timed
// step to the next question. Two flags, pending_ and done_, keep taps out during that step and
// after the end.
void ThingsSelection::OnStart() { setCurrentQuestion(); }

// Clears the wait so that a step cut short by disabling cannot leave taps refused afterwards.
void ThingsSelection::OnDisable() { pending_ = false; }

void ThingsSelection::setCurrentQuestion() {
    if (current < 0 || current >= static_cast<int>(Questions.size())) {
        log().Error("ThingsSelection on '" + object().Path() + "': no question " + std::to_string(current));
        return;
    }
    if (RichText* label = QueText.get()) label->text = Questions[static_cast<size_t>(current)];
}

void ThingsSelection::ButtonInput(int i) {
    // A wrong tap sets neither flag, so the child may try again at once while the marker still
    // shows.
    if (pending_ || done_) return;
    if (current < 0 || current >= static_cast<int>(Answers.size())) {
        log().Error("ThingsSelection on '" + object().Path() + "': no answer for question " + std::to_string(current));
        return;
    }
    if (i == Answers[static_cast<size_t>(current)]) {
        // The item is checked before anything changes, so a bad index leaves the question as it
        // was.
        if (i < 0 || i >= static_cast<int>(ButtonsToSelect.size()) || !ButtonsToSelect[static_cast<size_t>(i)]) {
            log().Error("ThingsSelection on '" + object().Path() + "': no item " + std::to_string(i));
            return;
        }
        selectedButton = ButtonsToSelect[static_cast<size_t>(i)];
        if (SceneObject* bubble = BubblePop.get()) {
            // The bubble is a UI element too: put its centre on the item's.
            StepToward(*bubble, *selectedButton, 1);
        }
        CheckAnswer();
        return;
    }
    if (wrongImage) wrongImage->SetActive(true);
    OnWrong.Invoke();
    StartRoutine(WrongAnswer());
}

void ThingsSelection::CheckAnswer() {
    // CheckAnswer is also registered as an operation and can run without ButtonInput, hence its
    // own range check.
    if (current < 0 || current >= static_cast<int>(Answers.size())) return;
    if (RichText* label = AnsText.get()) {
        label->object().SetActive(true);
        label->text = std::to_string(Answers[static_cast<size_t>(current)]);
    }
    if (selectedButton) selectedButton->SetActive(false);
    if (BubblePop) BubblePop->SetActive(true);
    log().Info(std::to_string(Questions.size()));
    // With 3 questions, current is 2 on the last, and 2 + 1 equals 3. The flag is set before the
    // event, so listeners already find the game closed to taps.
    if (current + 1 == static_cast<int>(Questions.size())) {
        done_ = true;
        OnComplete.Invoke();
        log().Info("GameComplete");
        log().Info(std::to_string(current));
        return;
    }
    pending_ = true;
    StartRoutine(ShowNextQuestions());
}

Routine ThingsSelection::ShowNextQuestions() {
    co_await WaitSeconds{2};
    // Advanced only after the pause, so the number and bubble on show still belong to the answered
    // question.
    ++current;
    if (AnsText) AnsText->object().SetActive(false);
    if (BubblePop) BubblePop->SetActive(false);
    setCurrentQuestion();
    pending_ = false;
}

Routine ThingsSelection::WrongAnswer() {
    co_await WaitSeconds{2};
    if (wrongImage) wrongImage->SetActive(false);
}

}  // namespace kh
