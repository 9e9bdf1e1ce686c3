// Registration of the park ride's scripts and the particle handler.
#include "game/minigames/physical/RideTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/minigames/physical/ParkRideMoves.h"
#include "game/minigames/physical/ParticleHandler.h"
#include "game/minigames/physical/Swipe.h"

namespace kh {

void RideTypes::Register(TypeRegistrar& r) {
    r.Add<ParticleHandler, Script>();
    r.Add<ParkRideMoves, Script>();
    r.Add<Swipe, Script>();
}

}  // namespace kh
