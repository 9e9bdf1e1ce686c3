// A door (or lid) drawn as sprites that plays its opening when its button is clicked.
#pragma once
#include "game/world/SpriteFlipAnimation.h"

namespace kh {

// Every click starts a run of its own, even while one is still going.
class OpenDoor : public SpriteFlipAnimation {
public:
    void Click() { StartRoutine(Bubble()); }

    static void Reflect(TypeBuilder<OpenDoor>& t) { t.op("Click", &OpenDoor::Click); }
};

}  // namespace kh
