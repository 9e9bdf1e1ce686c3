// Colours the body parts an outfit covers but cannot carry itself, for as long as it is worn.
#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/Engine.h"

namespace kh {

// One part and the colour it takes while the outfit is on.
struct OutfitPiece {
    Ref<PrimitiveMesh> mesh;
    Color color{1, 1, 1, 1};

    static void Reflect(TypeBuilder<OutfitPiece>& t) {
        t.field("mesh", &OutfitPiece::mesh).field("color", &OutfitPiece::color);
    }
};

// An outfit's own pieces (shirt, sleeves) sit still on the body, but trouser legs and long sleeves
// must move with the limbs, so they are the limbs' meshes, recoloured when this outfit is put on.
// Only one outfit is active at a time, so the one put on last is the one shown. Nothing runs per frame.
class OutfitPaint : public Script {
public:
    std::vector<OutfitPiece> Pieces;

    void OnEnable() override { Paint(); }
    void OnStart() override { Paint(); }

    static void Reflect(TypeBuilder<OutfitPaint>& t) { t.field("Pieces", &OutfitPaint::Pieces); }

private:
    void Paint();
};

}  // namespace kh
