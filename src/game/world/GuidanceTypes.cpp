// Registration of PathManager, its targets and its follow marker.
#include "game/world/GuidanceTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/LineMaterial.h"
#include "game/world/PathFollow.h"
#include "game/world/PathManager.h"
#include "game/world/PathTarget.h"

namespace kh {

void GuidanceTypes::Register(TypeRegistrar& r) {
    r.Record<LineMaterial>();
    r.Add<PathTarget, Script>();
    r.Add<PathFollow, Script>();
    r.Add<PathManager, Script>();
}

}  // namespace kh
