// Screen fades.
#include "game/core/Fading.h"

namespace kh {

// Runs at most one screen fade at a time, as a routine of this script. Every entry point ends in
// DoFading, which drops the running routine and starts one that steps the overlay's alpha each
// frame. Only a fade that reaches its target unblocks input and fires OnFadeEnd.
void Fading::Init() {
    if (FadeOutOnLoad) DoFading(FadingMode::FadeOut, 1, 1);
}

void Fading::DoFadingDo() { DoFading(FadingMode::FadeOut, 1, 1); }

void Fading::DoFading(FadingMode Mode, float Speed, float wait) {
    StopAllRoutines();  // a running fade is abandoned where it stands
    StartRoutine(FadingNumerator(Mode, Speed, wait));
}

Routine Fading::FadingNumerator(FadingMode Mode, float Speed, float wait) {
    CanvasGroup* fader = Fader.get();
    if (!fader) {
        log().Error("Fading: no Fader overlay set");
        co_return;
    }
    fader->blocksRaycasts = true;
    // Starts at the opposite end from the target, whatever alpha an abandoned fade left behind.
    fader->alpha = Mode == FadingMode::FadeOut ? 1.0f : 0.0f;
    fader->object().SetActive(true);
    co_await WaitSeconds{wait};
    const float target = static_cast<float>(static_cast<int32_t>(Mode));
    for (;;) {
        // Looked up again after each wait, since the overlay may be gone by then; the fade then
        // ends without OnFadeEnd.
        fader = Fader.get();
        if (!fader) co_return;
        if (Approximately(fader->alpha, target)) {
            fader->alpha = target;
            fader->blocksRaycasts = false;
            OnFadeEnd.Invoke();
            co_return;
        }
        const float step = engine().time().deltaTime * Speed;
        fader->alpha = fader->alpha < target ? std::min(target, fader->alpha + step)
                                             : std::max(target, fader->alpha - step);
        co_await NextFrame{};
    }
}

}  // namespace kh
