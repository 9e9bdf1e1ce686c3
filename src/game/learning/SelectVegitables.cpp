// The pick-the-vegetable game.
#include "game/learning/SelectVegitables.h"

#include "engine/scene/Engine.h"
#include "game/learning/ItemFlight.h"

namespace kh {

namespace {
// Runs the questions in list order. A right tap makes CheckAnswer set ObjectMove, and OnFrame then
// moves and shrinks the item until ShowNextQuestions hides it and advances. The last question
// takes another path: OnComplete is raised at once and AnimateObjects triggers the bird two
// seconds later.
constexpr float kFlightRate = 1.5f;
}

SelectVegitables* SelectVegitables::Instance(Engine& engine) {
    SelectVegitables* s = engine.Statics<SingletonSlot<SelectVegitables>>()._Instance.get();
    return s && s->alive() ? s : nullptr;
}

void SelectVegitables::OnCreate() { SetOnCreation(engine(), this); }

void SelectVegitables::OnStart() { setCurrentQuestion(); }

void SelectVegitables::OnDisable() { pending_ = false; }

SceneObject* SelectVegitables::Item(int index) const {
    if (index < 0 || index >= static_cast<int>(ButtonsToSelect.size())) return nullptr;
    return ButtonsToSelect[static_cast<size_t>(index)].get();
}

void SelectVegitables::setCurrentQuestion() {
    if (current < 0 || current >= static_cast<int>(Questions.size())) {
        log().Error("SelectVegitables on '" + object().Path() + "': no question " + std::to_string(current));
        return;
    }
    if (RichText* label = QueText.get()) label->text = Questions[static_cast<size_t>(current)];
}

void SelectVegitables::ButtonInput(std::string name) {
    // Covers the wait after a right tap, the finished game and an index outside the list, which
    // would make the lookup below invalid.
    if (pending_ || done_ || current < 0 || current >= static_cast<int>(Questions.size())) return;
    if (name == Questions[static_cast<size_t>(current)]) CheckAnswer();
    else OnWrong.Invoke();
}

void SelectVegitables::CheckAnswer() {
    log().Info("current" + std::to_string(current));
    ObjectMove = true;
    log().Info(std::to_string(Questions.size()));
    // current + 1 is the number of questions answered, so with 5 questions the game ends at
    // current 4. ObjectMove stays set, and the last item keeps flying and shrinking while the bird
    // waits.
    if (current + 1 == static_cast<int>(Questions.size())) {
        done_ = true;
        OnComplete.Invoke();
        StartRoutine(AnimateObjects());
        log().Info("GameComplete");
        log().Info(std::to_string(current));
        return;
    }
    if (SceneObject* item = Item(current)) ButtonImg = Ref<Image>(item->GetComponent<Image>());
    pending_ = true;
    StartRoutine(ShowNextQuestions());
}

Routine SelectVegitables::ShowNextQuestions() {
    co_await WaitSeconds{2};
    // Must come before the increment, while current still means the picked item: at current 1,
    // item 1 is hidden and question 2 comes up.
    if (SceneObject* item = Item(current)) item->SetActive(false);
    ObjectMove = false;
    ++current;
    setCurrentQuestion();
    pending_ = false;
}

Routine SelectVegitables::AnimateObjects() {
    co_await WaitSeconds{2};
    if (Animator* bird = Bird.get()) bird->SetTrigger("Move");
}

void SelectVegitables::OnFrame() {
    if (!ObjectMove) return;
    SceneObject* item = Item(current);
    if (!item) return;
    const float t = engine().time().deltaTime * kFlightRate;
    if (SceneObject* target = endPos1.get()) StepToward(*item, *target, t);
    // Needs no destination: with endPos1 unset, the item shrinks where it stands.
    ShrinkToward(*item, t);
}

}  // namespace kh
