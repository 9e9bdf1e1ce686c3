// The turn of play of the pick-the-named-item games.
#include "game/minigames/learning/NamedItemPick.h"

#include "engine/scene/Engine.h"
#include "game/minigames/learning/ItemFlight.h"

namespace kh {

namespace {
constexpr float kFlightRate = 1.5f;  // fraction of the remaining way a second
}

void NamedItemPick::OnStart() { setCurrentQuestion(); }

void NamedItemPick::OnDisable() { pending_ = false; }

// Gives null for an index outside ButtonsToSelect, which may be shorter than Questions; callers
// then leave the item alone.
SceneObject* NamedItemPick::Item(int index) const {
    if (index < 0 || index >= static_cast<int>(ButtonsToSelect.size())) return nullptr;
    return ButtonsToSelect[static_cast<size_t>(index)].get();
}

void NamedItemPick::setCurrentQuestion() {
    if (current < 0 || current >= static_cast<int>(Questions.size())) {
        log().Error(std::string(GameName()) + " on '" + object().Path() + "': no question " + std::to_string(current));
        return;
    }
    if (RichText* label = QueText.get()) label->text = Questions[static_cast<size_t>(current)];
}

void NamedItemPick::ButtonInput(std::string name) {
    // The range check guards the index into Questions below, so an empty list makes a tap do
    // nothing.
    if (pending_ || done_ || current < 0 || current >= static_cast<int>(Questions.size())) return;
    // The match is exact, case and spaces included.
    if (name == Questions[static_cast<size_t>(current)]) {
        CheckAnswer();
        return;
    }
    OnWrong.Invoke();
    WrongPick();
}

void NamedItemPick::CheckAnswer() {
    log().Info("current" + std::to_string(current));
    // From here OnFrame moves Item(current), so current must stay on the picked item until the
    // flight is over.
    ObjectMove = true;
    log().Info(std::to_string(Questions.size()));
    // With 5 questions the last is current 4, as 4 + 1 == 5. current is not advanced then, and
    // done_ is set before the events run, so a tap they cause is ignored.
    if (current + 1 == static_cast<int>(Questions.size())) {
        done_ = true;
        OnComplete.Invoke();
        LastPick();
        log().Info("GameComplete");
        log().Info(std::to_string(current));
        return;
    }
    if (SceneObject* item = Item(current)) ButtonImg = Ref<Image>(item->GetComponent<Image>());
    RightPick();
    pending_ = true;
    StartRoutine(ShowNextQuestions());
}

Routine NamedItemPick::ShowNextQuestions() {
    co_await WaitSeconds{2};
    // Must come before the increment, while current still names the flown item. ObjectMove is
    // cleared in the same step, or OnFrame would carry off the next item.
    BeforeNextQuestion();
    ObjectMove = false;
    ++current;
    setCurrentQuestion();
    AfterNextQuestion();
    pending_ = false;
}

void NamedItemPick::OnFrame() {
    if (!ObjectMove) return;
    SceneObject* item = Item(current);
    if (!item) return;
    // Scaled by frame time: a frame of 0.02 s gives t = 0.03.
    const float t = engine().time().deltaTime * kFlightRate;
    if (SceneObject* target = endPos1.get()) StepToward(*item, *target, t);
    FlightStep(*item, t);
}

}  // namespace kh
