// Swipe recognition from touches, mouse drags and arrow keys.
#include "engine/input/SwipeRecognizer.h"

#include <cmath>

#include "engine/input/Input.h"

namespace kh {

std::string_view SwipeDirectionName(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Right: return "Right";
        case SwipeDirection::Left: return "Left";
        case SwipeDirection::Up: return "Up";
        case SwipeDirection::Down: return "Down";
        case SwipeDirection::None: break;
    }
    return "None";
}

// The percentage is taken of the height, so 15 percent of 750 is 112.5 and gives 112. The added
// 1e-9 keeps a product that lands a hair under a whole number from being floored to one less.
float SwipeRecognizer::MinPixels(int screenHeight, float minDistancePercent) {
    // In doubles: 1080 × 15 / 100 must come out as exactly 162, not 161.99.
    return static_cast<float>(std::floor(static_cast<double>(screenHeight) * minDistancePercent / 100.0 + 1e-9));
}

SwipeDirection SwipeRecognizer::Classify(Vec2 from, Vec2 to, float minPixels) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    // Strict on both axes: with a minimum of 162, a drag of exactly 162 is None and one of 163
    // counts. Written as negations, so NaN lengths also end here.
    if (!(ax > minPixels) && !(ay > minPixels)) return SwipeDirection::None;
    // A drag of (200, -50) goes Right by its longer axis; (200, -200) is a tie and falls through
    // to Down.
    if (ax > ay) return dx > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    return dy > 0 ? SwipeDirection::Up : SwipeDirection::Down;
}

SwipeDirection SwipeRecognizer::Finish(const Input& input, double now) {
    // Cleared before the checks, so a drag that is too slow or too short is over as well. The two
    // points stay readable afterwards.
    tracking_ = Tracking::None;
    if (settings.maxSeconds > 0 && now - began_ > settings.maxSeconds) return SwipeDirection::None;
    return Classify(first_, last_, MinPixels(input.screenHeight(), settings.minDistance));
}

SwipeDirection SwipeRecognizer::Update(const Input& input, double now) {
    // Keys answer at once, for a window without a touch screen.
    if (input.GetKeyDown(KeyCode::RightArrow)) return SwipeDirection::Right;
    if (input.GetKeyDown(KeyCode::LeftArrow)) return SwipeDirection::Left;
    if (input.GetKeyDown(KeyCode::UpArrow)) return SwipeDirection::Up;
    if (input.GetKeyDown(KeyCode::DownArrow)) return SwipeDirection::Down;

    // Two fingers are a pinch or a slip, never a swipe: frames with more than one are skipped.
    if (input.touchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        switch (touch.phase) {
            case TouchPhase::Began:
                tracking_ = Tracking::Touch;
                finger_ = touch.fingerId;
                // Both points start together, so a finger lifted without a Moved measures from its
                // own start.
                first_ = last_ = touch.position;
                began_ = now;
                break;
            case TouchPhase::Moved:
                // If a second finger lands and the first lifts, the one left has another id and
                // cannot stretch the first one's drag.
                if (tracking_ == Tracking::Touch && touch.fingerId == finger_) last_ = touch.position;
                break;
            case TouchPhase::Ended:
                if (tracking_ == Tracking::Touch && touch.fingerId == finger_) {
                    // The lift may be further along than the last Moved, so its position is taken
                    // before measuring.
                    last_ = touch.position;
                    return Finish(input, now);
                }
                break;
            case TouchPhase::Canceled:
                if (touch.fingerId == finger_) tracking_ = Tracking::None;
                break;
            case TouchPhase::Stationary: break;
        }
        return SwipeDirection::None;
    }
    // With mouseActsAsTouch on, the mouse already arrives as a touch above; reading it here too
    // would track one drag twice.
    if (input.touchCount() > 1 || input.mouseActsAsTouch) return SwipeDirection::None;

    // A mouse that is not already feeding finger 0 drags with its left button.
    if (input.GetMouseButtonDown(0)) {
        tracking_ = Tracking::Mouse;
        first_ = last_ = input.mousePosition();
        began_ = now;
    } else if (tracking_ == Tracking::Mouse) {
        // Updated before the release test, so the release point is the drag's end.
        last_ = input.mousePosition();
        if (input.GetMouseButtonUp(0)) return Finish(input, now);
    }
    return SwipeDirection::None;
}

}  // namespace kh
