// The pick-the-vegetable game.
#include "game/minigames/learning/SelectVegitables.h"

#include "engine/scene/Engine.h"
#include "game/minigames/learning/ItemFlight.h"

namespace kh {

SelectVegitables* SelectVegitables::Instance(Engine& engine) {
    SelectVegitables* s = engine.Statics<SingletonSlot<SelectVegitables>>()._Instance.get();
    return s && s->alive() ? s : nullptr;
}

void SelectVegitables::OnCreate() { SetOnCreation(engine(), this); }

// The flown vegetable is in the basket: hide it before the next question.
void SelectVegitables::BeforeNextQuestion() {
    if (SceneObject* item = Item(current)) item->SetActive(false);
}

void SelectVegitables::FlightStep(SceneObject& item, float t) { ShrinkToward(item, t); }

Routine SelectVegitables::AnimateObjects() {
    co_await WaitSeconds{2};
    if (Animator* bird = Bird.get()) bird->SetTrigger("Move");
}

}  // namespace kh
