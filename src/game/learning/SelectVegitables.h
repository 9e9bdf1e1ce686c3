// Pick the vegetable named by the question: the right one flies to the basket, shrinking, and is
// then hidden; after the last a bird takes off. Items are told apart by name.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"

namespace kh {

// Ties question names to scene items through one index, current. Taps enter by ButtonInput, which
// hands a match to CheckAnswer; OnFrame then animates the item while ObjectMove is set, and a
// routine either moves on or sets off the bird.
class Engine;

class SelectVegitables : public Script {
public:
    // Each entry serves both as the label's text and as the name a tap must match exactly.
    std::vector<std::string> Questions;
    Ref<SceneObject> endPos1;
    Ref<RichText> QueText;
    // Runs parallel to Questions: entry k is the item that flies when question k is answered. If
    // it is missing, the game still advances, without a flight.
    std::vector<Ref<SceneObject>> ButtonsToSelect;
    EventList OnComplete;
    EventList OnWrong;
    Ref<Animator> Bird;  // trigger "Move"
    int current = 0;
    Ref<SceneObject> startPos;  // kept for scene data; not read
    Ref<Image> ButtonImg;
    // True from a right tap until the next question; after the last question it stays true.
    bool ObjectMove = false;

    static SelectVegitables* Instance(Engine& engine);

    void setCurrentQuestion();
    void ButtonInput(std::string name);
    // Takes the current question as rightly answered. The name comparison and the test of pending_
    // and done_ are made in ButtonInput, not here.
    void CheckAnswer();
    void Wrong() { OnWrong.Invoke(); }
    void Complete() { OnComplete.Invoke(); }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<SelectVegitables>& t) {
        t.field("Questions", &SelectVegitables::Questions)
            .field("endPos1", &SelectVegitables::endPos1)
            .field("QueText", &SelectVegitables::QueText)
            .field("ButtonsToSelect", &SelectVegitables::ButtonsToSelect)
            .field("OnComplete", &SelectVegitables::OnComplete)
            .field("OnWrong", &SelectVegitables::OnWrong)
            .field("Bird", &SelectVegitables::Bird)
            .field("current", &SelectVegitables::current)
            .field("startPos", &SelectVegitables::startPos)
            .field("ButtonImg", &SelectVegitables::ButtonImg)
            .field("ObjectMove", &SelectVegitables::ObjectMove)
            .op("setCurrentQuestion", &SelectVegitables::setCurrentQuestion)
            .op("ButtonInput", &SelectVegitables::ButtonInput)
            .op("CheckAnswer", &SelectVegitables::CheckAnswer)
            .op("Wrong", &SelectVegitables::Wrong)
            .op("Complete", &SelectVegitables::Complete);
    }

private:
    Routine ShowNextQuestions();
    Routine AnimateObjects();
    // Null for an index outside ButtonsToSelect, so callers must test the result.
    SceneObject* Item(int index) const;

    // Set from a right tap until the next question is up, so that taps in those two seconds cannot
    // advance current twice.
    bool pending_ = false;
    // Set after the last question; no method here clears it.
    bool done_ = false;
};

}  // namespace kh
