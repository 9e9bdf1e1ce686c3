// Registration of the sliding panel, after the world modules it sits with.
#include "game/world/WorldTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/PanelSlide.h"

namespace kh {

void WorldTypes::Register(TypeRegistrar& r) { r.Add<PanelSlide, Script>(); }

}  // namespace kh
