// Pick the vegetable named by the question: the right one flies to the basket, shrinking, and is
// then hidden; after the last a bird takes off. Items are told apart by name.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/minigames/learning/NamedItemPick.h"

namespace kh {

class Engine;

class SelectVegitables : public NamedItemPick {
public:
    Ref<Animator> Bird;  // trigger "Move"

    static SelectVegitables* Instance(Engine& engine);

    void OnCreate() override;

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

protected:
    const char* GameName() const override { return "SelectVegitables"; }
    void LastPick() override { StartRoutine(AnimateObjects()); }
    void BeforeNextQuestion() override;
    void FlightStep(SceneObject& item, float t) override;

private:
    Routine AnimateObjects();
};

}  // namespace kh
