// Adding the content scene and starting the activity once the game manager is there.
#include "game/core/SceneHandler.h"

#include "game/activities/ActivityManager.h"
#include "game/activities/UIManager.h"
#include "game/core/GameManager.h"

namespace kh {

void SceneHandler::Initialization() {
    activityManager = Ref<ActivityManager>(ActivityManager::Instance(engine()));
    StartRoutine(LoadContent());
}

Routine SceneHandler::LoadContent() {
    operation_ = engine().sceneManager().LoadSceneAsync(SceneName, LoadMode::Additive);
    while (!operation_->isDone()) co_await NextFrame{};
    if (operation_->failed())
        log().Error("SceneHandler: content scene '" + SceneName + "' did not load; waiting for a GameManager anyway");

    // Looked for every frame while waiting, so the activity starts on the frame its game manager
    // is there; the lookup reads its slot first and searches only while that is empty.
    while (!GameManager::Instance(engine())) co_await NextFrame{};
    InitActivity();
}

void SceneHandler::InitActivity() {
    // The manager may come with the content scene rather than with this one.
    if (!activityManager) activityManager = Ref<ActivityManager>(ActivityManager::Instance(engine()));
    ActivityManager* manager = activityManager.get();
    if (!manager) {
        log().Error("SceneHandler: no ActivityManager; the activity was not started");
        return;
    }
    manager->Init();
    activityStarted_ = true;
}

void SceneHandler::LoadScene(std::string scenename) {
    UIManager* hud = UIManager::Instance(engine());
    if (!hud) {
        log().Error("SceneHandler: no UIManager to load '" + scenename + "' with");
        return;
    }
    hud->LoadScene(std::move(scenename));
}

}  // namespace kh
