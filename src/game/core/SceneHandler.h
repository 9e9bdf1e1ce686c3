// The gameplay scene's starter: adds the level's content scene, waits for its game manager, then starts the saved
// activity.
#pragma once
#include <memory>
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

namespace kh {

class ActivityManager;

class SceneHandler : public Script {
public:
    std::string SceneName;  // the content scene added to this one

    void OnStart() override { Initialization(); }
    void Initialization();
    void InitActivity();
    void LoadScene(std::string scenename);

    const AsyncLoad* loading() const { return operation_.get(); }
    bool activityStarted() const { return activityStarted_; }

    static void Reflect(TypeBuilder<SceneHandler>& t) {
        t.field("SceneName", &SceneHandler::SceneName)
            .op("Initialization", &SceneHandler::Initialization)
            .op("InitActivity", &SceneHandler::InitActivity)
            .op("LoadScene", &SceneHandler::LoadScene);
    }

private:
    Routine LoadContent();

    Ref<ActivityManager> activityManager;
    std::shared_ptr<AsyncLoad> operation_;
    bool activityStarted_ = false;
};

}  // namespace kh
