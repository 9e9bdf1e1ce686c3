// The city's sky colour for day or night.
#include "game/world/EnvironmentSky.h"

namespace kh {

void EnvironmentSky::OnEnable() {
    Camera* lens = camera.get();
    if (!lens) {
        log().Error("EnvironmentSky on '" + object().Path() + "': no camera set; the sky stays as it is");
        return;
    }
    // Saved before the overwrite below, since OnDisable restores from it.
    before_ = lens->backgroundColor;
    lens->backgroundColor = sky;
    applied_ = true;
}

void EnvironmentSky::OnDisable() {
    // When OnEnable found no camera, before_ holds no colour taken from one, so nothing is
    // restored.
    if (!applied_) return;
    applied_ = false;
    if (Camera* lens = camera.get()) lens->backgroundColor = before_;
}

}  // namespace kh
