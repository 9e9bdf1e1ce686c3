// Registration of the scene-flow scripts.
#include "game/core/SceneFlowTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/core/FadeInScene.h"
#include "game/core/GoAwayAtEscapeKey.h"
#include "game/core/MainMenu.h"
#include "game/core/MainMenuIH.h"
#include "game/core/SceneHandler.h"
#include "game/core/load.h"
#include "game/core/splash.h"

namespace kh {

void SceneFlowTypes::Register(TypeRegistrar& r) {
    r.Add<splash, Script>();
    r.Add<load, Script>();
    r.Add<MainMenu, Script>();
    r.Add<MainMenuIH, Script>();
    r.Add<GoAwayAtEscapeKey, Script>();
    r.Add<FadeInScene, Script>();
    r.Add<SceneHandler, Script>();
}

}  // namespace kh
