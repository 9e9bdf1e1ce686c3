// Registration of every game type with the type registry.
#include "game/core/GameTypes.h"

#include "engine/types/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

#include "game/activities/ActivityTypes.h"
#include "game/activities/LevelSelectionTypes.h"
#include "game/activities/RelayTypes.h"
#include "game/ads/NativeAdsController.h"
#include "game/audio/AudioMNGR.h"
#include "game/core/DataManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/GroundMechanics.h"
#include "game/core/LookAtIKHandler.h"
#include "game/core/SceneFlowTypes.h"
#include "game/world/WorldTypes.h"

namespace kh {

void RegisterGameTypes(TypeRegistry& r) {
    // Save data.
    r.Add<DataManager, Script>("DataManager");

    // The gameplay hub, the fader and movement.
    r.Enum<FadingMode>("FadingMode", {{"FadeOut", 0}, {"FadeIn", 1}});
    r.Add<GameManager, Script>("GameManager");
    r.Add<Fading, Script>("Fading");
    r.Add<GroundMechanics, Script>("GroundMechanics");
    r.Add<ControllerInputManager, Script>("ControllerInputManager");
    r.Add<LookAtIKHandler, Script>("LookAtIKHandler");

    // Sound, the story engine and the scene relays.
    RegisterSoundScripts(r);
    RegisterActivityTypes(r);
    RegisterRelayTypes(r);
    RegisterLevelSelectionTypes(r);
    RegisterSceneFlowTypes(r);

    // Cameras, focus, dialogue and cutscenes.
    RegisterWorldTypes(r);

    // Advertising.
    r.Add<NativeAdsController, Script>("NativeAdsController");
}

void UseGameTypes() {
    UseEngineTypes();
    AddRegistryFiller(&RegisterGameTypes);
}

}  // namespace kh
