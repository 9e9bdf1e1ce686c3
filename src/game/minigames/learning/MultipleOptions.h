// The text quiz: a question, one button an answer, a row of lives; losing the last one fails the day.
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RichText.h"
#include "game/minigames/learning/QueDataHolder.h"
#include "game/minigames/learning/QuizPicker.h"

namespace kh {

class MultipleOptions : public Script {
public:
    std::vector<QueDataHolder> m_Questions;
    Ref<RichText> QueTxt;
    Ref<RichText> TotalQueTxt;   // kept for scene data; the quiz does not write it
    Ref<RichText> Remainingtxt;  // kept for scene data; the quiz does not write it
    Ref<SceneObject> ButtonArea;
    Ref<SceneObject> AnswerButton;  // template: Button calling OptionButton.CheckAnswer, a RichText, Animator
    std::vector<Ref<SceneObject>> PlayerLives;  // first to last; they go out from the last
    EventList OnComplete;
    EventList ForTrue;
    EventList ForWrong;
    int LoseCount = 0;       // lives left
    int remainingCount = 0;  // kept for scene data; set to 0 at each run, not read
    int CurrentQue = 0;      // kept for scene data; nothing reads it
    int randQue = -1;

    using Shown = ShownQuestions<MultipleOptions, QueDataHolder>;

    static MultipleOptions* Instance(Engine& engine);
    static Shown& Answered(Engine& engine) { return engine.Statics<Shown>(); }

    void StartQuiz();
    void SetCurrentQuestion();
    void instantiateButtons();
    void CheckAnswer(int i, Animator* anim);
    void ResultForCorrectAns(Animator* anim);
    void RightAnswer() { ForTrue.Invoke(); }
    void Wrong();
    const QueDataHolder* currentQue() const;

    void OnCreate() override;

    static void Reflect(TypeBuilder<MultipleOptions>& t) {
        t.field("m_Questions", &MultipleOptions::m_Questions)
            .field("QueTxt", &MultipleOptions::QueTxt)
            .field("TotalQueTxt", &MultipleOptions::TotalQueTxt)
            .field("Remainingtxt", &MultipleOptions::Remainingtxt)
            .field("ButtonArea", &MultipleOptions::ButtonArea)
            .field("AnswerButton", &MultipleOptions::AnswerButton)
            .field("PlayerLives", &MultipleOptions::PlayerLives)
            .field("OnComplete", &MultipleOptions::OnComplete)
            .field("ForTrue", &MultipleOptions::ForTrue)
            .field("ForWrong", &MultipleOptions::ForWrong)
            .field("LoseCount", &MultipleOptions::LoseCount)
            .field("remainingCount", &MultipleOptions::remainingCount)
            .field("CurrentQue", &MultipleOptions::CurrentQue)
            .op("StartQuiz", &MultipleOptions::StartQuiz)
            .op("SetCurrentQuestion", &MultipleOptions::SetCurrentQuestion)
            .op("RightAnswer", &MultipleOptions::RightAnswer)
            .op("Wrong", &MultipleOptions::Wrong);
    }

private:
    Routine ShowNextQuestion();
    Routine Complete();
    bool picked_ = false;
};

}  // namespace kh
