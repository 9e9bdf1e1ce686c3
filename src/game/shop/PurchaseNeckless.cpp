// Showing the bought necklace: only its alpha changes, so it keeps the colour the scene gave it.
#include "game/shop/PurchaseNeckless.h"

#include "game/core/Fading.h"

namespace kh {

void PurchaseNeckless::Purchase() {
    if (Fading* fader = Fading::Instance(engine())) fader->DoFading(FadingMode::FadeOut, 1, 1);
    PrimitiveMesh* necklace = NecklessMaterial.get();
    if (!necklace) {
        log().Error("PurchaseNeckless '" + object().Path() + "': no NecklessMaterial to show");
        return;
    }
    necklace->color.a = 1;
}

}  // namespace kh
