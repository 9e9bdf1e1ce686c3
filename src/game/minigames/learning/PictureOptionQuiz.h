// What the picture-option quizzes share: a question picture drawn at random from those not shown
// yet, one cloned button an option, and a right pick that moves on while a wrong one only reports.
// `Self` keeps each quiz's singleton slot and shown list its own; each quiz lists every field in
// its own Reflect.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/EventList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/minigames/learning/MPQuestions.h"
#include "game/minigames/learning/QuizPicker.h"

namespace kh {

template <class Self>
class PictureOptionQuiz : public Script {
public:
    std::vector<MPQuestions> m_Questions;
    Ref<Image> QueImage;
    Ref<SceneObject> ButtonArea;
    Ref<SceneObject> AnswerButton;
    EventList OnComplete;
    EventList ForTrue;
    EventList ForWrong;
    int CurrentQue = 0;  // kept for scene data; nothing reads it
    int randQue = -1;

    using Shown = ShownQuestions<Self, MPQuestions>;

    static Self* Instance(Engine& engine) {
        Self* m = engine.Statics<SingletonSlot<Self>>()._Instance.get();
        return m && m->alive() ? m : nullptr;
    }
    // The class-wide list of questions shown this run.
    static Shown& Answered(Engine& engine) { return engine.Statics<Shown>(); }

    void OnCreate() override { SetOnCreation(engine(), static_cast<Self*>(this)); }
    void OnStart() override {
        Answered(engine()).AnsweredQuestions.clear();
        Answered(engine()).AnsweredQuestions.reserve(m_Questions.size());
        SetCurrentQuestion();
    }

    // The question on screen, or null before the first.
    const MPQuestions* currentQue() const {
        if (randQue < 0 || randQue >= static_cast<int>(m_Questions.size())) return nullptr;
        return &m_Questions[static_cast<size_t>(randQue)];
    }

    void SetCurrentQuestion() {
        BeforeQuestion();
        Shown& shown = Answered(engine());
        if (!AnyUnshown(m_Questions, shown)) {
            log().Error(Name() + " on '" + object().Path() + "': no question left to show");
            return;
        }
        randQue = DrawUnshown(engine().random(), m_Questions, shown);
        const MPQuestions& q = m_Questions[static_cast<size_t>(randQue)];
        picked_ = false;
        QuestionDrawn();
        log().Info(std::to_string(randQue));
        if (Image* image = QueImage.get()) {
            image->sprite = q.QuestionSprite;
            image->SetNativeSize();
        }
        instantiateButtons();
        shown.AnsweredQuestions.push_back(&q);
    }

    void instantiateButtons() {
        SceneObject* area = ButtonArea.get();
        SceneObject* templ = AnswerButton.get();
        const MPQuestions* q = currentQue();
        if (!area || !templ || !q) {
            log().Error(Name() + " on '" + object().Path() + "': ButtonArea or AnswerButton is missing; no buttons");
            return;
        }
        ClearButtonArea(engine(), *area);
        for (size_t k = 0; k < q->Answers.size(); ++k) {
            SceneObject* clone = engine().Instantiate(*templ, area);
            if (Image* image = clone->GetComponent<Image>()) image->sprite = q->Answers[k];
            clone->name = std::to_string(k);
        }
    }

    void CheckAnswer(int i, Animator* anim) {
        const MPQuestions* q = currentQue();
        if (!q || picked_) return;  // the right one is already picked: the rest wait for the next question
        if (i != q->AnsIndex) {
            ForWrong.Invoke();
            log().Info("Wrong");
            return;
        }
        picked_ = true;
        RightPicked(i);
        ResultForCorrectAns(anim);
    }

    void ResultForCorrectAns(Animator* anim) {
        ForTrue.Invoke();
        AfterRightAnswer();
        if (anim) anim->Play("CorrectAns");
        if (Answered(engine()).AnsweredQuestions.size() != m_Questions.size()) {
            NextQuestionLater();
        } else {
            log().Info("GameComplete");
            Complete();
        }
    }

    void RightAnswer() { ForTrue.Invoke(); }
    void Wrong() { ForWrong.Invoke(); }
    void Complete() {
        log().Info("QuizComplete Complete");
        OnComplete.Invoke();
    }

protected:
    std::string Name() const { return Self::kName; }  // for log lines
    virtual void BeforeQuestion() {}
    virtual void QuestionDrawn() {}  // randQue is the new question; its picture and buttons come next
    virtual void RightPicked(int /*button*/) {}
    virtual void AfterRightAnswer() {}
    virtual void NextQuestionLater() = 0;

private:
    bool picked_ = false;  // the right option of the question on screen has been picked
};

}  // namespace kh
