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
#include "game/learning/MPQuestions.h"
#include "game/learning/QuizPicker.h"

namespace kh {

class MissingLetters : public Script {
public:
    std::vector<MPQuestions> m_Questions;
    Ref<Image> QueImage;
    Ref<SceneObject> ButtonArea;    // carries the HorizontalLayoutGroup that sets the buttons side by side
    Ref<SceneObject> AnswerImages;  // child k: the completed answer of question k, normally off
    Ref<SceneObject> DestinationPoint;
    Ref<SceneObject> AnswerButton;  // template: Image, Button calling GetAnswer.CheckAnswer, Animator, GetAnswer
    Ref<SceneObject> BubbleParticle;
    EventList OnComplete;
    EventList ForTrue;
    EventList ForWrong;
    int CurrentQue = 0;  // kept for scene data; nothing reads it
    Ref<SceneObject> selectedButton;
    Ref<SceneObject> AnswerImg;
    int randQue = -1;
    bool moveObject = false;

    using Shown = ShownQuestions<MissingLetters, MPQuestions>;

    static MissingLetters* Instance(Engine& engine);
    // The class-wide list of questions shown this run.
    static Shown& Answered(Engine& engine) { return engine.Statics<Shown>(); }

    void SetCurrentQuestion();
    void instantiateButtons();
    void CheckAnswer(int i, Animator* anim);
    void ResultForCorrectAns(Animator* anim);
    void RightAnswer() { ForTrue.Invoke(); }
    void Wrong() { ForWrong.Invoke(); }
    void Complete();
    // The question on screen, or null before the first.
    const MPQuestions* currentQue() const;

    void OnCreate() override;
    void OnStart() override;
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

private:
    Routine ShowNextQuestion();
    Routine ActiveAnswerImage();
    void Fly(float dt);

    Ref<UIRect> flyingRect_;  // the picked button's rectangle, found once when it is picked
    Ref<UIRect> destinationRect_;
    bool picked_ = false;  // the right option of the question on screen has been picked
};

}  // namespace kh
