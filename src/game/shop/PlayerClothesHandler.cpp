// Putting one outfit on and the others away.
#include "game/shop/PlayerClothesHandler.h"

#include "game/core/GameManager.h"

namespace kh {

// Checks the hub and the Cloth index before touching any outfit, so a call that fails there logs
// an error and leaves the father dressed as he was.
void PlayerClothesHandler::ChangePlayerClothes() {
    GameManager* game = GameManager::Instance(engine());
    if (!game) {
        log().Error("PlayerClothesHandler '" + object().Path() + "': no GameManager to dress the father from");
        return;
    }
    const int index = static_cast<int>(Cloth);
    if (index < 0 || index >= static_cast<int>(game->PlayerClothes.size())) {
        log().Error("PlayerClothesHandler '" + object().Path() + "': outfit " + std::to_string(index) +
                    " is not in GameManager's PlayerClothes");
        return;
    }
    // All outfits go off before the chosen one goes on, so whichever was worn before needs no
    // tracking.
    for (const Ref<SceneObject>& outfit : game->PlayerClothes)
        if (SceneObject* o = outfit.get()) o->SetActive(false);
    if (SceneObject* o = game->PlayerClothes[index].get()) o->SetActive(true);
}

}  // namespace kh
