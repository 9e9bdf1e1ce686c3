// Pick the thing named by the question: the right item flies to the destination and the face
// smiles; a wrong one makes the face frown for 2 seconds. Items are told apart by name.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/minigames/learning/NamedItemPick.h"

namespace kh {

class Engine;

class SelectThing : public NamedItemPick {
public:
    Ref<Image> DefaultFace;
    std::string DefaultSprite;
    std::vector<std::string> BoyFaces;  // 0 after a right tap, 1 after a wrong one
    int Totalanswers = 4;               // kept for scene data; not read

    static SelectThing* Instance(Engine& engine);

    void OnCreate() override;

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

protected:
    const char* GameName() const override { return "SelectThing"; }
    void WrongPick() override { StartRoutine(WrongAnswer()); }
    void RightPick() override;
    void AfterNextQuestion() override { SetFace(DefaultSprite); }

private:
    Routine WrongAnswer();
    void SetFace(const std::string& sprite);
};

}  // namespace kh
