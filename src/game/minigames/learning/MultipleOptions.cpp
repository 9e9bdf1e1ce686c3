// The text quiz.
#include "game/minigames/learning/MultipleOptions.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"

namespace kh {

// Null when no quiz has filled the slot or the one in it is no longer alive, so callers must test
// the result.
MultipleOptions* MultipleOptions::Instance(Engine& engine) {
    MultipleOptions* m = engine.Statics<SingletonSlot<MultipleOptions>>()._Instance.get();
    return m && m->alive() ? m : nullptr;
}

void MultipleOptions::OnCreate() { SetOnCreation(engine(), this); }

void MultipleOptions::StartQuiz() {
    object().SetActive(true);
    // The record of shown questions hangs on the engine, not on this object, so a new run has to
    // empty it or the earlier questions would still count as shown.
    Answered(engine()).AnsweredQuestions.clear();
    Answered(engine()).AnsweredQuestions.reserve(m_Questions.size());
    remainingCount = 0;
    for (const Ref<SceneObject>& life : PlayerLives)
        if (life) life->SetActive(true);
    LoseCount = static_cast<int>(PlayerLives.size());
    SetCurrentQuestion();
}

// Null when randQue is outside the list; instantiateButtons and CheckAnswer both stop in that
// case.
const QueDataHolder* MultipleOptions::currentQue() const {
    if (randQue < 0 || randQue >= static_cast<int>(m_Questions.size())) return nullptr;
    return &m_Questions[static_cast<size_t>(randQue)];
}

void MultipleOptions::SetCurrentQuestion() {
    Shown& shown = Answered(engine());
    if (!AnyUnshown(m_Questions, shown)) {
        log().Error("MultipleOptions on '" + object().Path() + "': no question left to show");
        return;
    }
    randQue = DrawUnshown(engine().random(), m_Questions, shown);
    const QueDataHolder& q = m_Questions[static_cast<size_t>(randQue)];
    picked_ = false;
    log().Info(std::to_string(randQue));
    if (QueTxt) QueTxt->text = q.QuestionText;
    // Reads the question through currentQue, so randQue must already be set.
    instantiateButtons();
    // Stores the address of the element in m_Questions, so that list must not grow, shrink or be
    // reordered during a run.
    shown.AnsweredQuestions.push_back(&q);
}

void MultipleOptions::instantiateButtons() {
    SceneObject* area = ButtonArea.get();
    SceneObject* templ = AnswerButton.get();
    const QueDataHolder* q = currentQue();
    if (!area || !templ || !q) {
        log().Error("MultipleOptions on '" + object().Path() + "': ButtonArea or AnswerButton is missing; no buttons");
        return;
    }
    ClearButtonArea(engine(), *area);
    for (size_t k = 0; k < q->Answers.size(); ++k) {
        SceneObject* clone = engine().Instantiate(*templ, area);
        if (RichText* label = clone->GetComponentInChildren<RichText>(true)) label->text = q->Answers[k];
        // The name carries the option index that a click is checked by: the third button is "2"
        // and is right when AnsIndex is 2.
        clone->name = std::to_string(k);
    }
}

void MultipleOptions::CheckAnswer(int i, Animator* anim) {
    const QueDataHolder* q = currentQue();
    // After a right answer, clicks are ignored until the next question is drawn. A wrong one
    // leaves picked_ false, so the player may try again at the cost of another life.
    if (!q || picked_) return;
    if (i != q->AnsIndex) {
        Wrong();
        log().Info("Wrong");
        return;
    }
    picked_ = true;
    ResultForCorrectAns(anim);
    if (!ButtonArea) return;
    for (SceneObject* child : ButtonArea->children()) {
        log().Info("Buttonsadjs");
        if (auto* button = child->GetComponent<Button>()) button->interactable = false;
    }
}

void MultipleOptions::ResultForCorrectAns(Animator* anim) {
    ForTrue.Invoke();
    if (anim) anim->Play("Tick");
    // A question is recorded when it is drawn, not when answered, so with three questions the
    // right answer to the third finds 3 of 3 and ends the quiz.
    if (Answered(engine()).AnsweredQuestions.size() != m_Questions.size()) {
        StartRoutine(ShowNextQuestion());
    } else {
        log().Info("GameComplete");
        StartRoutine(Complete());
    }
}

// Lives go out from last to first: with three, the first mistake leaves LoseCount at 2 and hides
// PlayerLives[2], and the third reaches 0 and fails the activity. The test for zero at the top
// keeps later mistakes from failing it again.
void MultipleOptions::Wrong() {
    if (LoseCount <= 0) return;
    --LoseCount;
    if (LoseCount < static_cast<int>(PlayerLives.size()))
        if (SceneObject* life = PlayerLives[static_cast<size_t>(LoseCount)].get()) life->SetActive(false);
    if (LoseCount > 0) return;
    ForWrong.Invoke();
    ActivityManager* manager = ActivityManager::Instance(engine());
    Activity* activity = manager ? manager->currentActivity.get() : nullptr;
    if (activity) activity->ActivityFailed();
    else log().Error("MultipleOptions on '" + object().Path() + "': no current activity to fail");
}

Routine MultipleOptions::ShowNextQuestion() {
    co_await WaitSeconds{2};
    SetCurrentQuestion();
}

Routine MultipleOptions::Complete() {
    co_await WaitSeconds{1};
    log().Info("QuizComplete Complete");
    // Switched off before the event, so a listener that opens the quiz again is not undone.
    object().SetActive(false);
    OnComplete.Invoke();
}

}  // namespace kh
