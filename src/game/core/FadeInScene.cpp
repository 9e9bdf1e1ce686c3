// Handing the fade to the scene's fader.
#include "game/core/FadeInScene.h"

#include "game/core/Fading.h"

namespace kh {

void FadeInScene::Fade() {
    Fading* fader = Fading::Instance(engine());
    if (!fader) {
        log().Warning("FadeInScene: no Fading in the scene; nothing to fade");
        return;
    }
    fader->DoFading(FadingMode::FadeOut, timer, 1);
}

}  // namespace kh
