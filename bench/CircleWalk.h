// A benchmark's walking input: the stick held forward and a finger swiping right across the right
// of the screen, lifted and put back at the end of each swipe, so the camera keeps turning and the
// father walks a small circle rather than into a wall.
#pragma once
#include "engine/input/Input.h"

namespace bench {

class CircleWalk {
public:
    // One frame's input.
    void Step(kh::Input& input) {
        constexpr float kFrom = 850, kTo = 1250, kStep = 8, kY = 400;
        input.SetVirtualAxis("Vertical", 1, kh::InputSource::Script);
        if (!fingerDown_) {
            fingerX_ = kFrom;
            input.TouchBegin(0, kh::Vec2(fingerX_, kY));
            fingerDown_ = true;
        } else if (fingerX_ + kStep > kTo) {
            input.TouchEnd(0, kh::Vec2(fingerX_, kY));
            fingerDown_ = false;
        } else {
            fingerX_ += kStep;
            input.TouchMove(0, kh::Vec2(fingerX_, kY));
        }
    }

private:
    bool fingerDown_ = false;
    float fingerX_ = 0;
};

}  // namespace bench
