// The missing-letter quiz.
#include "game/learning/MissingLetters.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/ui/LayoutGroup.h"

namespace kh {

// Gives null when the slot is empty or its object is no longer alive, so callers have to test the
// result, as GetAnswer does.
MissingLetters* MissingLetters::Instance(Engine& engine) {
    MissingLetters* m = engine.Statics<SingletonSlot<MissingLetters>>()._Instance.get();
    return m && m->alive() ? m : nullptr;
}

void MissingLetters::OnCreate() { SetOnCreation(engine(), this); }

void MissingLetters::OnStart() {
    // The list of shown questions is reached through the engine, not held in this object, so
    // entries from an earlier run must go before the first draw.
    Answered(engine()).AnsweredQuestions.clear();
    Answered(engine()).AnsweredQuestions.reserve(m_Questions.size());
    SetCurrentQuestion();
}

const MPQuestions* MissingLetters::currentQue() const {
    if (randQue < 0 || randQue >= static_cast<int>(m_Questions.size())) return nullptr;
    return &m_Questions[static_cast<size_t>(randQue)];
}

void MissingLetters::SetCurrentQuestion() {
    Shown& shown = Answered(engine());
    // Asked before the draw, which needs at least one question not yet shown.
    if (!AnyUnshown(m_Questions, shown)) {
        log().Error("MissingLetters on '" + object().Path() + "': no question left to show");
        return;
    }
    randQue = DrawUnshown(engine().random(), m_Questions, shown);
    const MPQuestions& q = m_Questions[static_cast<size_t>(randQue)];
    picked_ = false;
    AnswerImg = nullptr;
    if (AnswerImages) {
        // The child's position is the question's index: question 3 needs its answer picture as
        // child 3, so both lists must keep the same order.
        if (SceneObject* child = AnswerImages->GetChild(randQue)) AnswerImg = Ref<SceneObject>(child);
        else
            log().Error("MissingLetters on '" + object().Path() + "': AnswerImages has no child " +
                        std::to_string(randQue));
    }
    log().Info(std::to_string(randQue));
    if (Image* image = QueImage.get()) {
        image->sprite = q.QuestionSprite;
        image->SetNativeSize();
        image->object().SetActive(true);
    }
    // CheckAnswer switches the layout off for the flight; the new buttons need it on again.
    if (ButtonArea)
        if (auto* layout = ButtonArea->GetComponent<HorizontalLayoutGroup>()) layout->SetEnabled(true);
    instantiateButtons();
    // Stores a pointer into m_Questions, so that vector must not grow or be reordered during the
    // quiz. The question counts from when it is shown, not when it is answered.
    shown.AnsweredQuestions.push_back(&q);
}

void MissingLetters::instantiateButtons() {
    SceneObject* area = ButtonArea.get();
    SceneObject* templ = AnswerButton.get();
    const MPQuestions* q = currentQue();
    if (!area || !templ || !q) {
        log().Error("MissingLetters on '" + object().Path() + "': ButtonArea or AnswerButton is missing; no buttons");
        return;
    }
    // The old buttons go first because CheckAnswer finds the chosen one by its child position,
    // which must equal the option index.
    ClearButtonArea(engine(), *area);
    for (size_t k = 0; k < q->Answers.size(); ++k) {
        SceneObject* clone = engine().Instantiate(*templ, area);
        if (Image* image = clone->GetComponent<Image>()) image->sprite = q->Answers[k];
        clone->name = std::to_string(k);
    }
}

void MissingLetters::CheckAnswer(int i, Animator* anim) {
    const MPQuestions* q = currentQue();
    if (!q || picked_) return;  // the right one is already flying: the rest wait for the next question
    // A wrong choice leaves picked_ false, so the player can try again on the same question.
    if (i != q->AnsIndex) {
        ForWrong.Invoke();
        log().Info("Wrong");
        return;
    }
    picked_ = true;
    SceneObject* button = ButtonArea ? ButtonArea->GetChild(i) : nullptr;
    selectedButton = Ref<SceneObject>(button);
    flyingRect_ = Ref<UIRect>(button ? button->GetComponent<UIRect>() : nullptr);
    destinationRect_ = Ref<UIRect>(DestinationPoint ? DestinationPoint->GetComponent<UIRect>() : nullptr);
    if (button) {
        if (SceneObject* first = button->GetChild(0)) first->SetActive(false);
    }
    // An active layout could put the button back in its row while Fly is moving it.
    if (ButtonArea)
        if (auto* layout = ButtonArea->GetComponent<HorizontalLayoutGroup>()) layout->SetEnabled(false);
    if (SceneObject* bubble = BubbleParticle.get(); bubble && button) {
        UIRect* at = flyingRect_.get();
        UIRect* bubbleRect = bubble->GetComponent<UIRect>();
        // The two rects may have different parents, so their centres are compared on the canvas
        // and only the difference is added: a bubble centred at x 100 and a button at 340 give a
        // shift of 240.
        if (at && bubbleRect)
            bubbleRect->anchoredPosition += at->CanvasRect().center() - bubbleRect->CanvasRect().center();
        else bubble->transform().SetPosition(button->transform().position());
        bubble->SetActive(true);
    }
    ResultForCorrectAns(anim);
}

void MissingLetters::ResultForCorrectAns(Animator* anim) {
    ForTrue.Invoke();
    moveObject = true;
    StartRoutine(ActiveAnswerImage());
    if (anim) anim->Play("CorrectAns");
    // The question on screen is already in the list, so with 3 questions the size reaches 3 as the
    // last one is shown, and its right answer completes the quiz. Completion comes at once, while
    // the letter is still flying.
    if (Answered(engine()).AnsweredQuestions.size() != m_Questions.size()) {
        StartRoutine(ShowNextQuestion());
    } else {
        log().Info("GameComplete");
        Complete();
    }
}

void MissingLetters::Complete() {
    log().Info("QuizComplete Complete");
    OnComplete.Invoke();
}

Routine MissingLetters::ActiveAnswerImage() {
    // Runs from the same moment as ShowNextQuestion's five seconds, so the answer picture stays up
    // for about three.
    co_await WaitSeconds{2};
    moveObject = false;
    if (AnswerImg) AnswerImg->SetActive(true);
}

Routine MissingLetters::ShowNextQuestion() {
    co_await WaitSeconds{5};
    // Must come before SetCurrentQuestion, which points AnswerImg at the next picture and would
    // leave this one showing.
    if (AnswerImg) AnswerImg->SetActive(false);
    SetCurrentQuestion();
}

void MissingLetters::OnFrame() {
    if (moveObject) Fly(engine().time().deltaTime);
}

// Each frame covers 1.5 x frame time of what is left, so the letter slows as it lands and shrinks
// toward nothing on the way.
void MissingLetters::Fly(float dt) {
    SceneObject* button = selectedButton.get();
    SceneObject* destination = DestinationPoint.get();
    if (!button || !destination) return;
    // A frame of 0.02 s gives 0.03 of the remaining way. The upper limit matters for frames longer
    // than about 0.67 s, which would otherwise carry the letter past its target.
    const float t = std::clamp(dt * 1.5f, 0.0f, 1.0f);
    UIRect* from = flyingRect_.get();
    UIRect* to = destinationRect_.get();
    if (from && to) {
        from->anchoredPosition += (to->CanvasRect().center() - from->CanvasRect().center()) * t;
    } else {
        const Vec3 p = button->transform().position();
        button->transform().SetPosition(p + (destination->transform().position() - p) * t);
    }
    // Shrinks by the same share as the move: at 0.02 s a frame, the 100 frames of the two-second
    // flight leave about 0.05 of the size.
    button->transform().SetLocalScale(button->transform().localScale() * (1 - t));
}

}  // namespace kh
