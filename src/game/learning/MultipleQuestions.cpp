// The picture quiz.
#include "game/learning/MultipleQuestions.h"

#include "engine/scene/Engine.h"

namespace kh {

// Draws each question from those not yet shown, builds one button per answer picture and judges a
// pick by its index. A right pick raises ForTrue and, two seconds later, brings up the next
// question, or raises OnComplete when none is left. The list of shown questions belongs to the
// class, so OnStart has to empty it before the first draw.
MultipleQuestions* MultipleQuestions::Instance(Engine& engine) {
    MultipleQuestions* m = engine.Statics<SingletonSlot<MultipleQuestions>>()._Instance.get();
    return m && m->alive() ? m : nullptr;
}

void MultipleQuestions::OnCreate() { SetOnCreation(engine(), this); }

void MultipleQuestions::OnStart() {
    Answered(engine()).AnsweredQuestions.clear();
    Answered(engine()).AnsweredQuestions.reserve(m_Questions.size());
    SetCurrentQuestion();
}

const MPQuestions* MultipleQuestions::currentQue() const {
    if (randQue < 0 || randQue >= static_cast<int>(m_Questions.size())) return nullptr;
    return &m_Questions[static_cast<size_t>(randQue)];
}

void MultipleQuestions::SetCurrentQuestion() {
    StartRoutine(StopCampos());
    Shown& shown = Answered(engine());
    if (!AnyUnshown(m_Questions, shown)) {
        log().Error("MultipleQuestions on '" + object().Path() + "': no question left to show");
        return;
    }
    randQue = DrawUnshown(engine().random(), m_Questions, shown);
    const MPQuestions& q = m_Questions[static_cast<size_t>(randQue)];
    // Taps count again only from here, once a new question has been chosen.
    picked_ = false;
    log().Info(std::to_string(randQue));
    if (Image* image = QueImage.get()) {
        image->sprite = q.QuestionSprite;
        image->SetNativeSize();
    }
    instantiateButtons();
    // Keeps the element's address, so m_Questions must not be resized or reordered during a run.
    // The question counts as shown from now on: with 3 questions, the third right answer finds 3
    // entries in the list and completes the quiz.
    shown.AnsweredQuestions.push_back(&q);
}

void MultipleQuestions::instantiateButtons() {
    SceneObject* area = ButtonArea.get();
    SceneObject* templ = AnswerButton.get();
    const MPQuestions* q = currentQue();
    if (!area || !templ || !q) {
        log().Error("MultipleQuestions on '" + object().Path() +
                    "': ButtonArea or AnswerButton is missing; no buttons");
        return;
    }
    ClearButtonArea(engine(), *area);
    for (size_t k = 0; k < q->Answers.size(); ++k) {
        SceneObject* clone = engine().Instantiate(*templ, area);
        if (Image* image = clone->GetComponent<Image>()) image->sprite = q->Answers[k];
        // The name is the answer's zero-based index, the same scale as AnsIndex: the third
        // picture's button is "2".
        clone->name = std::to_string(k);
    }
}

void MultipleQuestions::CheckAnswer(int i, Animator* anim) {
    const MPQuestions* q = currentQue();
    // picked_ stays set through the two-second wait, so a second tap on the right button cannot
    // start another ShowNextQuestion, and a late wrong tap raises nothing.
    if (!q || picked_) return;
    if (i != q->AnsIndex) {
        ForWrong.Invoke();
        log().Info("Wrong");
        return;
    }
    picked_ = true;
    ResultForCorrectAns(anim);
}

void MultipleQuestions::ResultForCorrectAns(Animator* anim) {
    ForTrue.Invoke();
    if (anim) anim->Play("CorrectAns");
    if (Answered(engine()).AnsweredQuestions.size() != m_Questions.size()) {
        StartRoutine(ShowNextQuestion());
    } else {
        log().Info("GameComplete");
        Complete();
    }
}

void MultipleQuestions::Complete() {
    log().Info("QuizComplete Complete");
    OnComplete.Invoke();
}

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
