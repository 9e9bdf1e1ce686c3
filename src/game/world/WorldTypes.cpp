// Registration of the sliding panel, the character face and outfit colours, after the world modules they sit with.
#include "game/world/WorldTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/Face.h"
#include "game/world/OutfitPaint.h"
#include "game/world/PanelSlide.h"

namespace kh {

void WorldTypes::Register(TypeRegistrar& r) {
    r.Add<PanelSlide, Script>();
    r.Add<Face, Script>();
    r.Record<OutfitPiece>();
    r.Add<OutfitPaint, Script>();
}

}  // namespace kh
