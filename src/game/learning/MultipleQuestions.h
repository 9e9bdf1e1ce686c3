// The picture quiz: a question picture, one button a picture, and a needle that spins for two
// seconds as each question comes up.
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/learning/Fan.h"
#include "game/learning/MPQuestions.h"
#include "game/learning/QuizPicker.h"

namespace kh {

// Holds the scene data and the state of one picture quiz. SetCurrentQuestion picks randQue and
// fills the button area; CheckAnswer judges a tap against the question randQue selects and passes
// a right one to ResultForCorrectAns, which schedules the next question or ends the quiz. Reflect
// gives the scene access by name to the listed fields and operations.
class MultipleQuestions : public Script {
public:
    std::vector<MPQuestions> m_Questions;
    Ref<Image> QueImage;
    Ref<SceneObject> ButtonArea;
    Ref<SceneObject> AnswerButton;  // template: Image, Button calling AnsBtn.CheckAnswer, Animator, AnsBtn
    EventList OnComplete;
    EventList ForTrue;
    EventList ForWrong;
    Ref<Fan> Nidle;
    int CurrentQue = 0;  // kept for scene data; nothing reads it
    // Index into m_Questions, or -1 until the first draw.
    int randQue = -1;

    using Shown = ShownQuestions<MultipleQuestions, MPQuestions>;

    static MultipleQuestions* Instance(Engine& engine);
    // Shown has this class as a template argument, so it is a different type from the list of
    // another quiz that also uses MPQuestions.
    static Shown& Answered(Engine& engine) { return engine.Statics<Shown>(); }

    void SetCurrentQuestion();
    void instantiateButtons();
    // A null anim skips only the animation; the right answer still counts.
    void CheckAnswer(int i, Animator* anim);
    void ResultForCorrectAns(Animator* anim);
    // Raises the event alone: picked_ stays as it is and no next question is scheduled.
    void RightAnswer() { ForTrue.Invoke(); }
    void Wrong() { ForWrong.Invoke(); }
    void Complete();
    // Null while randQue is out of range. The pointer leads into m_Questions and lasts only as
    // long as that vector is left unchanged.
    const MPQuestions* currentQue() const;

    void OnCreate() override;
    void OnStart() override;

    static void Reflect(TypeBuilder<MultipleQuestions>& t) {
        t.field("m_Questions", &MultipleQuestions::m_Questions)
            .field("QueImage", &MultipleQuestions::QueImage)
            .field("ButtonArea", &MultipleQuestions::ButtonArea)
            .field("AnswerButton", &MultipleQuestions::AnswerButton)
            .field("OnComplete", &MultipleQuestions::OnComplete)
            .field("ForTrue", &MultipleQuestions::ForTrue)
            .field("ForWrong", &MultipleQuestions::ForWrong)
            .field("Nidle", &MultipleQuestions::Nidle)
            .field("CurrentQue", &MultipleQuestions::CurrentQue)
            .op("SetCurrentQuestion", &MultipleQuestions::SetCurrentQuestion)
            .op("RightAnswer", &MultipleQuestions::RightAnswer)
            .op("Wrong", &MultipleQuestions::Wrong)
            .op("Complete", &MultipleQuestions::Complete);
    }

private:
    Routine ShowNextQuestion();
    Routine StopCampos();
    bool picked_ = false;
};

}  // namespace kh
