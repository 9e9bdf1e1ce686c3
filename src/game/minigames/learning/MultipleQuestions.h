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
#include "game/minigames/learning/Fan.h"
#include "game/minigames/learning/PictureOptionQuiz.h"

namespace kh {

// The turn of play is in PictureOptionQuiz; this class only fills in two of its hooks, one for the
// needle and one for the pause between questions.
class MultipleQuestions : public PictureOptionQuiz<MultipleQuestions> {
public:
    // The base reads this as Self::kName for its log lines, so the template needs it under this
    // exact name.
    static constexpr const char* kName = "MultipleQuestions";

    Ref<Fan> Nidle;

    // Inherited fields are listed here too, because the base has no Reflect of its own. randQue is
    // left out: it is run state, -1 until the first draw.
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

protected:
    // Started as a routine, so the question is drawn at once while the needle is still turning.
    void BeforeQuestion() override { StartRoutine(StopCampos()); }
    // Reached only while the shown list is shorter than m_Questions; otherwise the base calls
    // Complete instead.
    void NextQuestionLater() override { StartRoutine(ShowNextQuestion()); }

private:
    Routine ShowNextQuestion();
    Routine StopCampos();
};

}  // namespace kh
