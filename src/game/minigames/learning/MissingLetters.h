// The missing-letter quiz: a picture with a gap, one button a letter; the right letter flies into the
// gap while shrinking, a bubble plays on it, and the completed word's picture shows before the next.
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game/minigames/learning/PictureOptionQuiz.h"

namespace kh {

// ButtonArea carries the HorizontalLayoutGroup that sets the buttons side by side; AnswerButton is
// the template: Image, Button calling GetAnswer.CheckAnswer, Animator, GetAnswer.
class MissingLetters : public PictureOptionQuiz<MissingLetters> {
public:
    static constexpr const char* kName = "MissingLetters";

    Ref<SceneObject> AnswerImages;  // child k: the completed answer of question k, normally off
    Ref<SceneObject> DestinationPoint;
    Ref<SceneObject> BubbleParticle;
    Ref<SceneObject> selectedButton;
    Ref<SceneObject> AnswerImg;
    bool moveObject = false;

    void OnFrame() override;

    static void Reflect(TypeBuilder<MissingLetters>& t) {
        t.field("m_Questions", &MissingLetters::m_Questions)
            .field("QueImage", &MissingLetters::QueImage)
            .field("ButtonArea", &MissingLetters::ButtonArea)
            .field("AnswerImages", &MissingLetters::AnswerImages)
            .field("DestinationPoint", &MissingLetters::DestinationPoint)
            .field("AnswerButton", &MissingLetters::AnswerButton)
            .field("BubbleParticle", &MissingLetters::BubbleParticle)
            .field("OnComplete", &MissingLetters::OnComplete)
            .field("ForTrue", &MissingLetters::ForTrue)
            .field("ForWrong", &MissingLetters::ForWrong)
            .field("CurrentQue", &MissingLetters::CurrentQue)
            .op("SetCurrentQuestion", &MissingLetters::SetCurrentQuestion)
            .op("RightAnswer", &MissingLetters::RightAnswer)
            .op("Wrong", &MissingLetters::Wrong)
            .op("Complete", &MissingLetters::Complete);
    }

protected:
    void QuestionDrawn() override;
    void RightPicked(int button) override;
    void AfterRightAnswer() override {
        moveObject = true;
        StartRoutine(ActiveAnswerImage());
    }
    void NextQuestionLater() override { StartRoutine(ShowNextQuestion()); }

private:
    Routine ShowNextQuestion();
    Routine ActiveAnswerImage();
    void Fly(float dt);

    Ref<UIRect> flyingRect_;  // the picked button's rectangle, found once when it is picked
    Ref<UIRect> destinationRect_;
};

}  // namespace kh
