// The loading indicator's sweep.
#include "game/core/MainMenuLoadingIndicator.h"

#include <cmath>

#include "engine/scene/SceneObject.h"

namespace kh {

float MainMenuLoadingIndicator::Sweep(float seconds, float period) {
    // Written as a negated comparison so that a NaN period is caught along with zero and negative
    // ones; the runner then rests at the left end.
    if (!(period > 0) || !std::isfinite(seconds)) return -1;
    const float phase = std::fmod(std::max(seconds, 0.0f), period) / period;  // 0..1
    // With a period of 1.2, 0.3 seconds gives phase 0.25, there 0.5 and a result of 0, the middle;
    // 0.6 seconds gives 1, the right end.
    const float there = phase < 0.5f ? phase * 2 : 2 - phase * 2;             // 0..1..0
    // Smoothstep, so the block slows at the ends as if turning round.
    const float eased = there * there * (3 - 2 * there);
    return eased * 2 - 1;
}

void MainMenuLoadingIndicator::OnEnable() {
    seconds_ = 0;
    track_ = Ref<UIRect>(object().GetComponent<UIRect>());
    if (!track_) log().Error("MainMenuLoadingIndicator on '" + object().Path() + "': no UIRect to sweep along");
    if (!Runner) log().Error("MainMenuLoadingIndicator on '" + object().Path() + "': no Runner to move");
    Place();
}

void MainMenuLoadingIndicator::OnFrame() {
    seconds_ += engine().time().unscaledDeltaTime;
    Place();
}

void MainMenuLoadingIndicator::Place() {
    UIRect* runner = Runner.get();
    const UIRect* track = track_.get();
    if (!runner || !track) return;
    // Half the spare width, as the runner moves both ways from the centre: track 300 and runner 60
    // give 120 either side.
    const float room = (track->CanvasRect().size().x - runner->CanvasRect().size().x) / 2;
    runner->anchoredPosition.x = Sweep(seconds_, Period) * std::max(room, 0.0f);
}

}  // namespace kh
