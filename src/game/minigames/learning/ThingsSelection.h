// Pick the thing the question asks for: the right item pops with a bubble and its number shows;
// a wrong tap shows the marker for 2 seconds. Items are told apart by index.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"

namespace kh {

class ThingsSelection : public Script {
public:
    std::vector<std::string> Questions;
    std::vector<int> Answers;  // index in ButtonsToSelect of each question's item
    std::vector<Ref<SceneObject>> ButtonsToSelect;
    Ref<RichText> QueText;
    Ref<RichText> AnsText;
    Ref<SceneObject> BubblePop;
    Ref<SceneObject> wrongImage;
    EventList OnComplete;
    EventList OnWrong;
    int current = 0;
    Ref<SceneObject> selectedButton;
    Ref<SceneObject> selectedAnimator;  // kept for scene data; not read
    Ref<Image> ButtonImg;               // kept for scene data; not read

    void setCurrentQuestion();
    void ButtonInput(int i);
    void CheckAnswer();
    void OnWrongAns() { OnWrong.Invoke(); }
    void Complete() { OnComplete.Invoke(); }

    void OnStart() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ThingsSelection>& t) {
        t.field("Questions", &ThingsSelection::Questions)
            .field("Answers", &ThingsSelection::Answers)
            .field("ButtonsToSelect", &ThingsSelection::ButtonsToSelect)
            .field("QueText", &ThingsSelection::QueText)
            .field("AnsText", &ThingsSelection::AnsText)
            .field("BubblePop", &ThingsSelection::BubblePop)
            .field("wrongImage", &ThingsSelection::wrongImage)
            .field("OnComplete", &ThingsSelection::OnComplete)
            .field("OnWrong", &ThingsSelection::OnWrong)
            .field("current", &ThingsSelection::current)
            .field("selectedButton", &ThingsSelection::selectedButton)
            .field("selectedAnimator", &ThingsSelection::selectedAnimator)
            .field("ButtonImg", &ThingsSelection::ButtonImg)
            .op("setCurrentQuestion", &ThingsSelection::setCurrentQuestion)
            .op("ButtonInput", &ThingsSelection::ButtonInput)
            .op("CheckAnswer", &ThingsSelection::CheckAnswer)
            .op("OnWrongAns", &ThingsSelection::OnWrongAns)
            .op("Complete", &ThingsSelection::Complete);
    }

private:
    Routine ShowNextQuestions();
    Routine WrongAnswer();

    bool pending_ = false;
    bool done_ = false;
};

}  // namespace kh
