// Registration of the park ride's scripts and the particle handler.
#include "game/minigames/RideTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/minigames/ParkRideMoves.h"
#include "game/minigames/ParticleHandler.h"
#include "game/minigames/Swipe.h"

namespace kh {

void RideTypes::Register(TypeRegistrar& r) {
    r.Add<ParticleHandler, Script>();
    r.Add<ParkRideMoves, Script>();
    r.Add<Swipe, Script>();
}

}  // namespace kh
