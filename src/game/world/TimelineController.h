// One cutscene: points its virtual cameras at the player avatar, binds the "Player" and "Camera"
// tracks, and hands the timeline to the TimelineManager to play.
#pragma once
#include <vector>

#include "engine/anim/PlayableDirector.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class GameManager;

class TimelineController : public Script {
public:
    Ref<PlayableDirector> cutscenePlayer;
    std::vector<Ref<VirtualCamera>> LookAt_VCam;
    std::vector<Ref<VirtualCamera>> Follow_VCam;
    Ref<GameManager> gameManager;  // set by PlayTimeLine

    void PlayTimeLine();
    void VirtualCamerasSetTarget();
    void SetDirectorPlayer();

    static void Reflect(TypeBuilder<TimelineController>& t) {
        t.field("cutscenePlayer", &TimelineController::cutscenePlayer)
            .field("LookAt_VCam", &TimelineController::LookAt_VCam)
            .field("Follow_VCam", &TimelineController::Follow_VCam)
            .op("PlayTimeLine", &TimelineController::PlayTimeLine)
            .op("VirtualCamerasSetTarget", &TimelineController::VirtualCamerasSetTarget)
            .op("SetDirectorPlayer", &TimelineController::SetDirectorPlayer);
    }

private:
    // The hub PlayTimeLine found; the preparation steps may also be called on their own.
    GameManager* Hub();
    SceneObject* Avatar(const char* forWhat);
};

}  // namespace kh
