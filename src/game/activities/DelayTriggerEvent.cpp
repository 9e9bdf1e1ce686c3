// Countdown relay.
#include "game/activities/DelayTriggerEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/Engine.h"

namespace kh {

// Each call starts its own coroutine, which waits and then runs Events. Countdown picks its way of
// waiting once, at the start: frame by frame with a live label, otherwise a single timed wait. The
// label is looked up again every frame, so the count goes on if it is destroyed midway.
void DelayTriggerEvent::TriggerEvent(float time) { StartRoutine(Countdown(time)); }

RichText* DelayTriggerEvent::Label() {
    RichText* label = TimerText.get();
    if (label && label->alive()) return label;
    if (TimerText.table() && !reportedGoneLabel_) {
        reportedGoneLabel_ = true;
        log().Error("DelayTriggerEvent on '" + object().Path() + "': TimerText was destroyed; counting on without it");
    }
    return nullptr;
}

Routine DelayTriggerEvent::Countdown(float time) {
    if (Label()) {
        float remaining = time;
        char shown[16];
        while (!Approximately(remaining, 0)) {
            // The clamp makes the loop end: 0.01 left minus a 0.016 frame gives 0, not -0.006.
            remaining = std::max(0.0f, remaining - engine().time().deltaTime);
            if (RichText* label = Label()) {
                label->object().SetActive(true);
                // Whole seconds, halves rounded up: 2.5 shows "3".
                std::snprintf(shown, sizeof shown, "%ld", std::lround(remaining));
                if (label->text != shown) label->text = shown;
            }
            co_await NextFrame{};
        }
        if (RichText* label = Label()) label->object().SetActive(false);
    } else {
        co_await WaitSeconds{time};
    }
    if (!Events.empty()) Events.Invoke();
}

}  // namespace kh
