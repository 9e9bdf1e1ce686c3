// A sprite animation on a UI image that plays each time its object is switched on.
#pragma once
#include "game/world/SpriteFlipAnimation.h"

namespace kh {

class ImagAnimate : public SpriteFlipAnimation {
public:
    void OnEnable() override {
        index = 0;
        StartRoutine(Bubble());
    }
};

}  // namespace kh
