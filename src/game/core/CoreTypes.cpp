// Registration of save data, the gameplay hub, the fader, movement, the net below the world and the settings.
#include "game/core/CoreTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/ControlsHint.h"
#include "game/core/DataManager.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/GroundMechanics.h"
#include "game/core/KillPlane.h"
#include "game/core/LookAtIKHandler.h"
#include "game/core/SettingsPanel.h"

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
    r.Add<SettingsPanel, Script>();
    r.Add<ControlsHint, Script>();
}

}  // namespace kh
