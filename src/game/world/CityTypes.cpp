// Registration of the city's traffic and sky.
#include "game/world/CityTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/EnvironmentSky.h"
#include "game/world/LaneFollower.h"

namespace kh {

void CityTypes::Register(TypeRegistrar& r) {
    r.Add<LaneFollower, Script>();
    r.Add<EnvironmentSky, Script>();
}

}  // namespace kh
