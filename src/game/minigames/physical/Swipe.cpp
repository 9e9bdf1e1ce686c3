// Swipe detection for the park ride.
#include "game/minigames/physical/Swipe.h"

#include "engine/input/Input.h"
#include "game/minigames/physical/ParkRideMoves.h"

namespace kh {

void Swipe::Reflect(TypeBuilder<Swipe>& b) {
    b.field("Tricks", &Swipe::Tricks)
        .field("camera", &Swipe::camera)
        .field("fp", &Swipe::fp)
        .field("lp", &Swipe::lp)
        .field("dragDistance", &Swipe::dragDistance)
        .field("TouchPosition", &Swipe::TouchPosition)
        .field("DirectionFromCamera", &Swipe::DirectionFromCamera)
        .field("SwipeCount", &Swipe::SwipeCount)
        .field("left", &Swipe::left)
        .field("right", &Swipe::right)
        .field("down", &Swipe::down)
        .field("up", &Swipe::up)
        .field("t", &Swipe::t)
        .field("maxSwipeTime", &Swipe::maxSwipeTime);
}

int Swipe::IndicatorIndex(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Right: return 0;
        case SwipeDirection::Left: return 1;
        case SwipeDirection::Up: return 2;
        case SwipeDirection::Down: return 3;
        case SwipeDirection::None: break;
    }
    return -1;
}

void Swipe::OnStart() {
    input_ = &engine().Service<Input>();
    // Whole pixels, as the phone reports its height: 1080 gives 162.
    dragDistance = static_cast<float>(input_->screenHeight() * 15 / 100);
    SwipeCount = 0;
}

void Swipe::OnEnable() {
    // A finger already down when the indicator comes began in the pause: it is not an answer.
    recognizer_.Reset();
}

void Swipe::OnFrame() {
    if (!input_) return;
    // The window may have been resized since the start; the threshold keeps to 15% of its height.
    dragDistance = static_cast<float>(input_->screenHeight() * 15 / 100);
    recognizer_.settings.minDistance = 15;
    recognizer_.settings.maxSeconds = maxSwipeTime;
    const SwipeDirection direction = recognizer_.Update(*input_, engine().time().unscaledTime);
    const Vec2 first = recognizer_.firstPosition(), last = recognizer_.lastPosition();
    fp = Vec3(first, 0);
    lp = Vec3(last, 0);
    if (direction != SwipeDirection::None) Report(direction);
}

void Swipe::Report(SwipeDirection direction) {
    const int expected = IndicatorIndex(direction);
    if (expected < 0) return;
    ParkRideMoves* ride = Tricks.get();
    if (!ride) {
        log().Warning("Swipe: no Tricks to report to; swipe skipped");
        return;
    }
    if (direction == SwipeDirection::Right) log().Info("Right Swipe1");
    if (ride->rand != expected) {
        ride->WrongSwipe();
        return;
    }
    static constexpr const char* kLines[] = {"Right- Swipe", "Left Swipe", "Up Swipe", "Down Swipe"};
    log().Info(kLines[expected]);
    ride->Swipe();
}

}  // namespace kh
