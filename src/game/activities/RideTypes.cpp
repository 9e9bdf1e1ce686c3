// Registration of the park ride's scripts and the particle handler.
#include "game/activities/RideTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/activities/ParkRideMoves.h"
#include "game/activities/ParticleHandler.h"
#include "game/activities/Swipe.h"

namespace kh {

void RideTypes::Register(TypeRegistrar& r) {
    r.Add<ParticleHandler, Script>();
    r.Add<ParkRideMoves, Script>();
    r.Add<Swipe, Script>();
}

}  // namespace kh
