// The sums quiz.
#include "game/minigames/learning/MathsQuestion.h"

#include "engine/scene/Engine.h"

namespace kh {

// ThingsChanger normally clears this after its wait. Clearing it here too keeps a quiz closed
// during that second from ignoring answers when it is opened again; done_ stays set, so a finished
// quiz remains finished.
void MathsQuestion::OnDisable() { pending_ = false; }

void MathsQuestion::GetInput() {
    if (userAnswer) answers = userAnswer->text;
}

void MathsQuestion::PlayAudio(std::string clip) {
    if (AudioSource* source = Source.get()) {
        source->SetClip(clip);
        source->Play();
    }
}

void MathsQuestion::AnswerChecker() {
    if (pending_ || done_) return;
    if (count < 0 || count >= static_cast<int>(Answers.size())) {
        log().Error("MathsQuestion on '" + object().Path() + "': no answer for question " + std::to_string(count));
        return;
    }
    // Compares the text last stored by GetInput, so that has to run before the check. Nothing is
    // trimmed or converted: "012" or "12 " does not match "12".
    isTrue = answers == Answers[static_cast<size_t>(count)];
    if (isTrue) {
        log().Info(answers);
        playSfx();
        result();
        return;
    }
    PlayAudio(wrong);
    if (warningText) warningText->object().SetActive(true);
    StartRoutine(objectFalse());
}

void MathsQuestion::playSfx() {
    if (isTrue) PlayAudio(correct);
}

void MathsQuestion::result() {
    // Written before count moves on, so it is the number of questions answered: the first right
    // answer shows 1.
    if (queTxtCount) queTxtCount->text = std::to_string(count + 1);
    // With three answers, counts 0 and 1 move on to the next question, and count 2 ends the quiz.
    if (count + 1 == static_cast<int>(Answers.size())) {
        done_ = true;
        onComplete();
    } else {
        ++count;
        pending_ = true;
    }
    // OnComplete may have closed the panel; then there is nothing left to change.
    if (isActiveAndEnabled()) StartRoutine(ThingsChanger());
}

// After the last answer this writes the last question again: the panel is closing by then.
Routine MathsQuestion::ThingsChanger() {
    co_await WaitSeconds{1};
    if (correctAns) correctAns->object().SetActive(false);
    if (userAnswer) userAnswer->SetText("");
    if (QueTxt && count >= 0 && count < static_cast<int>(Questions.size()))
        QueTxt->text = Questions[static_cast<size_t>(count)];
    // Cleared last, so no answer is taken until the field is empty and the new question is
    // written.
    pending_ = false;
}

Routine MathsQuestion::objectFalse() {
    co_await WaitSeconds{0.4f};
    if (warningText) warningText->object().SetActive(false);
}

void MathsQuestion::Hint() {
    if (count < 0 || count >= static_cast<int>(Answers.size())) return;
    if (RichText* hint = HintTxt.get()) {
        hint->text = Answers[static_cast<size_t>(count)];
        hint->object().SetActive(true);
        StartRoutine(hideHint());
    }
}

Routine MathsQuestion::hideHint() {
    co_await WaitSeconds{0.4f};
    if (HintTxt) HintTxt->object().SetActive(false);
}

void MathsQuestion::onComplete() {
    log().Info("Quiz Complete");
    OnComplete.Invoke();
}

}  // namespace kh
