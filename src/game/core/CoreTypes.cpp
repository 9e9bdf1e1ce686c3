// Registration of save data, the gameplay hub, the fader, movement and the net below the world.
#include "game/core/CoreTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/DataManager.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/GroundMechanics.h"
#include "game/core/KillPlane.h"
#include "game/core/LookAtIKHandler.h"

namespace kh {

void CoreTypes::Register(TypeRegistrar& r) {
    r.Add<DataManager, Script>();
    r.Enum<FadingMode>({{"FadeOut", 0}, {"FadeIn", 1}});
    r.Add<GameManager, Script>();
    r.Add<Fading, Script>();
    r.Add<GroundMechanics, Script>();
    r.Add<KillPlane, Script>();
    r.Add<ControllerInputManager, Script>();
    r.Add<LookAtIKHandler, Script>();
}

}  // namespace kh
