// Registration of the scene-flow scripts.
#include "game/core/SceneFlowTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/core/EndingScreen.h"
#include "game/core/FadeInScene.h"
#include "game/core/GoAwayAtEscapeKey.h"
#include "game/core/GrownUpGate.h"
#include "game/core/LoadingCover.h"
#include "game/core/MainMenu.h"
#include "game/core/MainMenuIH.h"
#include "game/core/MainMenuLoadingIndicator.h"
#include "game/core/SceneHandler.h"
#include "game/core/SplashScreen.h"
#include "game/core/StoryFinishedMark.h"

namespace kh {

// Each script goes in with Script as its base, so a new scene-flow script needs both an include
// and a line here. The module's Needs, in the header, names EngineTypes as what it builds on.
void SceneFlowTypes::Register(TypeRegistrar& r) {
    r.Add<SplashScreen, Script>();
    r.Add<LoadingCover, Script>();
    r.Add<MainMenu, Script>();
    r.Add<MainMenuIH, Script>();
    r.Add<MainMenuLoadingIndicator, Script>();
    r.Add<GoAwayAtEscapeKey, Script>();
    // GatedAction is entered as a record, not as a script, so it names no base.
    r.Record<GatedAction>();
    r.Add<GrownUpGate, Script>();
    r.Add<FadeInScene, Script>();
    r.Add<SceneHandler, Script>();
    r.Add<EndingScreen, Script>();
    r.Add<StoryFinishedMark, Script>();
}

}  // namespace kh
