// The scene-flow scripts under their scene-data names.
#include "core/SceneFlowTypes.h"

#include "core/FadeInScene.h"
#include "core/GoAwayAtEscapeKey.h"
#include "core/MainMenu.h"
#include "core/MainMenuIH.h"
#include "core/SceneHandler.h"
#include "core/load.h"
#include "core/splash.h"
#include "platform/TypeRegistry.h"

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
