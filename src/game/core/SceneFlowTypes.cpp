// The scene-flow scripts under their scene-data names.
#include "game/core/SceneFlowTypes.h"

#include "game/core/FadeInScene.h"
#include "game/core/GoAwayAtEscapeKey.h"
#include "game/core/MainMenu.h"
#include "game/core/MainMenuIH.h"
#include "game/core/SceneHandler.h"
#include "game/core/load.h"
#include "game/core/splash.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

void RegisterSceneFlowTypes(TypeRegistry& r) {
    if (r.Find("splash")) return;  // already part of this registry
    r.Add<splash, Script>("splash");
    r.Add<load, Script>("load");
    r.Add<MainMenu, Script>("MainMenu");
    r.Add<MainMenuIH, Script>("MainMenuIH");
    r.Add<GoAwayAtEscapeKey, Script>("GoAwayAtEscapeKey");
    r.Add<FadeInScene, Script>("FadeInScene");
    r.Add<SceneHandler, Script>("SceneHandler");
}

}  // namespace kh
