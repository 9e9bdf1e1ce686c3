// The pick-the-thing game with the reacting face.
#include "game/learning/SelectThing.h"

#include "engine/scene/Engine.h"
#include "game/learning/ItemFlight.h"

namespace kh {

namespace {
// Asks for items one after another and compares the tapped name with the current question. A right
// tap sets ObjectMove, which makes OnFrame carry the item toward endPos1 until ShowNextQuestions
// advances two seconds later. Since current indexes both Questions and ButtonsToSelect, the two
// lists must be in the same order.
constexpr float kFlightRate = 1.5f;  // fraction of the remaining way a second
}

SelectThing* SelectThing::Instance(Engine& engine) {
    SelectThing* s = engine.Statics<SingletonSlot<SelectThing>>()._Instance.get();
    return s && s->alive() ? s : nullptr;
}

void SelectThing::OnCreate() { SetOnCreation(engine(), this); }

void SelectThing::OnStart() { setCurrentQuestion(); }

// A change of question cut short by switching off would otherwise leave taps blocked.
void SelectThing::OnDisable() { pending_ = false; }

SceneObject* SelectThing::Item(int index) const {
    if (index < 0 || index >= static_cast<int>(ButtonsToSelect.size())) return nullptr;
    return ButtonsToSelect[static_cast<size_t>(index)].get();
}

void SelectThing::setCurrentQuestion() {
    if (current < 0 || current >= static_cast<int>(Questions.size())) {
        log().Error("SelectThing on '" + object().Path() + "': no question " + std::to_string(current));
        return;
    }
    if (RichText* label = QueText.get()) label->text = Questions[static_cast<size_t>(current)];
}

void SelectThing::SetFace(const std::string& sprite) {
    if (Image* face = DefaultFace.get()) face->sprite = sprite;
}

void SelectThing::ButtonInput(std::string name) {
    if (pending_ || done_ || current < 0 || current >= static_cast<int>(Questions.size())) return;
    // The match is exact, case included, so the name a button sends has to equal the text shown as
    // the question.
    if (name == Questions[static_cast<size_t>(current)]) {
        CheckAnswer();
        return;
    }
    OnWrong.Invoke();
    StartRoutine(WrongAnswer());
}

void SelectThing::CheckAnswer() {
    log().Info("current" + std::to_string(current));
    ObjectMove = true;
    log().Info(std::to_string(Questions.size()));
    // With 4 questions this holds at current 3. current is not raised and ObjectMove stays true,
    // so the last item goes on flying after OnComplete.
    if (current + 1 == static_cast<int>(Questions.size())) {
        done_ = true;
        OnComplete.Invoke();
        log().Info("GameComplete");
        log().Info(std::to_string(current));
        return;
    }
    if (SceneObject* item = Item(current)) ButtonImg = Ref<Image>(item->GetComponent<Image>());
    if (BoyFaces.size() >= 1) SetFace(BoyFaces[0]);
    pending_ = true;
    StartRoutine(ShowNextQuestions());
}

Routine SelectThing::ShowNextQuestions() {
    co_await WaitSeconds{2};
    ++current;
    // Cleared in the same step that raises current; left set, OnFrame would start moving the next
    // item before it was picked.
    ObjectMove = false;
    setCurrentQuestion();
    SetFace(DefaultSprite);
    pending_ = false;
}

Routine SelectThing::WrongAnswer() {
    // The wrong face is entry 1, so two entries are needed; with fewer, the error is logged and
    // the face stays as it is.
    if (BoyFaces.size() >= 2) SetFace(BoyFaces[1]);
    else log().Error("SelectThing on '" + object().Path() + "': BoyFaces needs a right and a wrong face");
    co_await WaitSeconds{2};
    SetFace(DefaultSprite);
}

void SelectThing::OnFrame() {
    if (!ObjectMove) return;
    SceneObject* item = Item(current);
    SceneObject* target = endPos1.get();
    // At 60 frames a second the factor is 1.5 / 60 = 0.025, a fortieth of the way still left, so
    // the item slows down as it gets near.
    if (item && target) StepToward(*item, *target, engine().time().deltaTime * kFlightRate);
}

}  // namespace kh
