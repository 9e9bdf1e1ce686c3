// Putting an outfit's colours on the limbs.
#include "game/world/OutfitPaint.h"

#include <string>

namespace kh {

void OutfitPaint::Paint() {
    for (size_t i = 0; i < Pieces.size(); ++i) {
        if (PrimitiveMesh* mesh = Pieces[i].mesh.get()) mesh->color = Pieces[i].color;
        else
            log().Warning("OutfitPaint '" + object().Path() + "': piece " + std::to_string(i) +
                          " has no mesh; skipped");
    }
}

}  // namespace kh
