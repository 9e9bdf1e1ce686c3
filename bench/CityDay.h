// Starting one of the City's days from a fresh save, as the level menu does.
#pragma once
#include <string_view>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/DataManager.h"

namespace bench {

// The day being played, when it is the one named.
inline kh::Activity* CurrentDay(kh::Engine& engine, std::string_view name) {
    kh::ActivityManager* am = kh::ActivityManager::Instance(engine);
    kh::Activity* a = am ? am->currentActivity.get() : nullptr;
    return a && a->object().name == name ? a : nullptr;
}

// Loads the City on day `activity` and waits for the day `name` to start; null, or what went wrong
// (`notStarted` when the day never began).
inline const char* StartCityDay(kh::Engine& engine, int activity, std::string_view name, float dt,
                                const char* notStarted) {
    engine.sceneManager().LoadSceneNow("Splash", kh::LoadMode::Single);
    kh::DataManager* dm = kh::DataManager::Instance(engine);
    if (!dm || !dm->Data) return "no save record";
    dm->Data->Activity = activity;
    engine.sceneManager().LoadSceneNow("City", kh::LoadMode::Single);
    for (int f = 0; f < 120 && !CurrentDay(engine, name); ++f) engine.Frame(dt);
    return CurrentDay(engine, name) ? nullptr : notStarted;
}

}  // namespace bench
