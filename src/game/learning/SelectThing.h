// Pick the thing named by the question: the right item flies to the destination and the face
// smiles; a wrong one makes the face frown for 2 seconds. Items are told apart by name.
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

class Engine;

class SelectThing : public Script {
public:
    std::vector<std::string> Questions;
    Ref<Image> DefaultFace;
    Ref<SceneObject> endPos1;
    std::string DefaultSprite;
    std::vector<std::string> BoyFaces;  // 0 after a right tap, 1 after a wrong one
    Ref<RichText> QueText;
    int Totalanswers = 4;  // kept for scene data; not read
    std::vector<Ref<SceneObject>> ButtonsToSelect;
    EventList OnComplete;
    EventList OnWrong;
    int current = 0;
    Ref<SceneObject> startPos;  // kept for scene data; not read
    Ref<Image> ButtonImg;
    bool ObjectMove = false;

    static SelectThing* Instance(Engine& engine);

    void setCurrentQuestion();
    void ButtonInput(std::string name);
    void CheckAnswer();
    void Wrong() { OnWrong.Invoke(); }
    void Complete() { OnComplete.Invoke(); }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<SelectThing>& t) {
        t.field("Questions", &SelectThing::Questions)
            .field("DefaultFace", &SelectThing::DefaultFace)
            .field("endPos1", &SelectThing::endPos1)
            .field("DefaultSprite", &SelectThing::DefaultSprite)
            .field("BoyFaces", &SelectThing::BoyFaces)
            .field("QueText", &SelectThing::QueText)
            .field("Totalanswers", &SelectThing::Totalanswers)
            .field("ButtonsToSelect", &SelectThing::ButtonsToSelect)
            .field("OnComplete", &SelectThing::OnComplete)
            .field("OnWrong", &SelectThing::OnWrong)
            .field("current", &SelectThing::current)
            .field("startPos", &SelectThing::startPos)
            .field("ButtonImg", &SelectThing::ButtonImg)
            .field("ObjectMove", &SelectThing::ObjectMove)
            .op("setCurrentQuestion", &SelectThing::setCurrentQuestion)
            .op("ButtonInput", &SelectThing::ButtonInput)
            .op("CheckAnswer", &SelectThing::CheckAnswer)
            .op("Wrong", &SelectThing::Wrong)
            .op("Complete", &SelectThing::Complete);
    }

private:
    Routine ShowNextQuestions();
    Routine WrongAnswer();
    void SetFace(const std::string& sprite);
    SceneObject* Item(int index) const;

    // Taps are ignored while a right answer waits for the next question and after the last.
    bool pending_ = false;
    bool done_ = false;
};

}  // namespace kh
