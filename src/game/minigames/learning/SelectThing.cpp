// The pick-the-thing game with the reacting face.
#include "game/minigames/learning/SelectThing.h"

#include "engine/scene/Engine.h"

namespace kh {

// Finds the live instance and swaps the face sprite as picks are judged. A right pick's face stays
// until the base moves to the next question, whereas a wrong pick's is timed by its own routine.
SelectThing* SelectThing::Instance(Engine& engine) {
    SelectThing* s = engine.Statics<SingletonSlot<SelectThing>>()._Instance.get();
    return s && s->alive() ? s : nullptr;
}

void SelectThing::OnCreate() { SetOnCreation(engine(), this); }

void SelectThing::SetFace(const std::string& sprite) {
    if (Image* face = DefaultFace.get()) face->sprite = sprite;
}

// With no faces listed the current sprite simply stays.
void SelectThing::RightPick() {
    if (BoyFaces.size() >= 1) SetFace(BoyFaces[0]);
}

Routine SelectThing::WrongAnswer() {
    if (BoyFaces.size() >= 2) SetFace(BoyFaces[1]);
    else log().Error("SelectThing on '" + object().Path() + "': BoyFaces needs a right and a wrong face");
    co_await WaitSeconds{2};
    SetFace(DefaultSprite);
}

}  // namespace kh
