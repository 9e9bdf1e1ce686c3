// What the pick-the-named-item games share: the question names an item, a tap on the right one
// sends it flying to the destination and the next question comes 2 seconds later. Items are told
// apart by name. Each game lists every field in its own Reflect and keeps its own singleton slot.
#pragma once
#include <string>
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"

namespace kh {

class NamedItemPick : public Script {
public:
    std::vector<std::string> Questions;
    Ref<SceneObject> endPos1;
    Ref<RichText> QueText;
    std::vector<Ref<SceneObject>> ButtonsToSelect;
    EventList OnComplete;
    EventList OnWrong;
    int current = 0;
    Ref<SceneObject> startPos;  // kept for scene data; not read
    Ref<Image> ButtonImg;
    bool ObjectMove = false;

    void setCurrentQuestion();
    void ButtonInput(std::string name);
    void CheckAnswer();
    void Wrong() { OnWrong.Invoke(); }
    void Complete() { OnComplete.Invoke(); }

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

protected:
    virtual const char* GameName() const = 0;  // for log lines
    virtual void WrongPick() {}
    virtual void RightPick() {}  // a right pick that is not the last
    virtual void LastPick() {}
    virtual void BeforeNextQuestion() {}  // the item just flown is still `current`
    virtual void AfterNextQuestion() {}
    virtual void FlightStep(SceneObject& /*item*/, float /*t*/) {}
    SceneObject* Item(int index) const;

private:
    Routine ShowNextQuestions();

    // Taps are ignored while a right answer waits for the next question and after the last.
    bool pending_ = false;
    bool done_ = false;
};

}  // namespace kh
