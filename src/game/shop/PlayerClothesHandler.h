// Dresses the father in one of the outfits the game manager lists.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/PlayerCloth.h"

namespace kh {

class PlayerClothesHandler : public Script {
public:
    PlayerCloth Cloth = PlayerCloth::Casual;

    void ChangePlayerClothes();

    static void Reflect(TypeBuilder<PlayerClothesHandler>& t) {
        t.field("Cloth", &PlayerClothesHandler::Cloth)
            .op("ChangePlayerClothes", &PlayerClothesHandler::ChangePlayerClothes);
    }
};

}  // namespace kh
