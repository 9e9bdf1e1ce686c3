// Swipe recognition: one finger (or a mouse drag, or an arrow key) turned into one of four directions.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/base/Math.h"

namespace kh {

class Input;

enum class SwipeDirection : uint8_t { None, Right, Left, Up, Down };

std::string_view SwipeDirectionName(SwipeDirection direction);

// Lengths are in percent of the screen height, so a swipe means the same on every window and phone.
struct SwipeSettings {
    float minDistance = 15;  // percent of the screen height the longer axis must exceed
    float maxSeconds = 0;    // from touch-down to lift; 0 or less: no limit
};

class SwipeRecognizer {
public:
    SwipeSettings settings;

    // Whole screen pixels a swipe must exceed on a screen `screenHeight` pixels high (the fraction dropped).
    static float MinPixels(int screenHeight, float minDistancePercent);
    // The direction of a finished drag from `from` to `to` (pixels, y up): None unless |dx| or |dy|
    // is strictly longer than `minPixels`; a tie between the axes counts as vertical.
    static SwipeDirection Classify(Vec2 from, Vec2 to, float minPixels);

    // Reads this frame's input and returns the swipe that ended in it, or None. `now` is the
    // unscaled clock, so a paused game still times a finger. A touch must begin while the recogniser
    // is being updated to count: one already down at the first update (or after Reset) is ignored.
    SwipeDirection Update(const Input& input, double now);
    // Forgets a drag under way.
    void Reset() { tracking_ = Tracking::None; }

    // Where the drag in progress (or the last one) began and was last seen.
    Vec2 firstPosition() const { return first_; }
    Vec2 lastPosition() const { return last_; }

private:
    enum class Tracking : uint8_t { None, Touch, Mouse };
    SwipeDirection Finish(const Input& input, double now);

    Tracking tracking_ = Tracking::None;
    int finger_ = -1;
    Vec2 first_{0, 0}, last_{0, 0};
    double began_ = 0;
};

}  // namespace kh
