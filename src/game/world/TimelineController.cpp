// Preparing and starting one cutscene.
#include "game/world/TimelineController.h"

#include <memory>
#include <string>

#include "engine/anim/Timeline.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameManager.h"
#include "game/world/CameraManager.h"
#include "game/world/TimelineManager.h"

namespace kh {

namespace {
// Prepares a cutscene in a fixed order: aims the cameras, binds tracks by name, then asks the
// manager to play. Both preparation steps find the avatar through one helper, which reads a cached
// hub reference. A step that fails logs and returns without stopping the ones after it, so a
// cutscene can start with some targets or bindings unchanged.
constexpr const char* kPlayerTrack = "Player";
constexpr const char* kCameraTrack = "Camera";
}  // namespace

void TimelineController::PlayTimeLine() {
    // Looked up again at each play, whereas Hub() only fills an empty reference, so the steps
    // below use the current manager.
    gameManager = Ref<GameManager>(GameManager::Instance(engine()));
    VirtualCamerasSetTarget();
    SetDirectorPlayer();
    if (TimelineManager* tm = TimelineManager::Instance(engine())) tm->PlayFromTimelines(cutscenePlayer.get());
    else log().Error("TimelineController on '" + object().Path() + "': no TimelineManager to play the cutscene");
}

GameManager* TimelineController::Hub() {
    if (!gameManager) gameManager = Ref<GameManager>(GameManager::Instance(engine()));
    return gameManager.get();
}

// A lacking hub and an empty PlayerAvatar both give null and the same error; forWhat ends the
// sentence in the log.
SceneObject* TimelineController::Avatar(const char* forWhat) {
    GameManager* gm = Hub();
    Animator* avatar = gm ? gm->PlayerAvatar.get() : nullptr;
    if (!avatar) log().Error("TimelineController on '" + object().Path() + "': no player avatar " + forWhat);
    return avatar ? &avatar->object() : nullptr;
}

void TimelineController::VirtualCamerasSetTarget() {
    SceneObject* avatar = Avatar("for the virtual cameras to frame");
    if (!avatar) return;
    const Ref<SceneObject> target(avatar);
    // An empty entry ends the setting there; the cameras before it keep their new target.
    for (const Ref<VirtualCamera>& entry : LookAt_VCam) {
        VirtualCamera* camera = entry.get();
        if (!camera) {
            log().Info("Virtual Camera Not Added");
            // Leaves the whole method, not just this loop: with LookAt_VCam holding A, empty, C,
            // only A is re-aimed, and neither C nor the Follow_VCam entries are touched.
            return;
        }
        camera->lookAt = target;
    }
    for (const Ref<VirtualCamera>& entry : Follow_VCam) {
        VirtualCamera* camera = entry.get();
        if (!camera) {
            log().Info("Virtual Camera Not Added");
            return;
        }
        camera->follow = target;
    }
}

void TimelineController::SetDirectorPlayer() {
    PlayableDirector* director = cutscenePlayer.get();
    if (!director) {
        log().Error("TimelineController on '" + object().Path() + "': no cutscenePlayer to bind");
        return;
    }
    // The director reads its asset on first play; before that, ask the cache. A missing or broken
    // asset rebinds nothing, and playing reports it.
    std::shared_ptr<const Timeline> held;
    const Timeline* asset = director->asset();
    // The director may hold an asset other than the one its timeline field names now, so the names
    // are compared too.
    if (!asset || asset->name != director->timeline) {
        std::string error;
        held = engine().Service<TimelineCache>().Get(director->timeline, error);
        // asset is a bare pointer; held shares ownership, which keeps a timeline from the cache
        // alive through the loop below.
        asset = held.get();
    }
    if (!asset) return;
    for (const TimelineTrack& track : asset->tracks) {
        if (track.name == kPlayerTrack) {
            if (SceneObject* avatar = Avatar("to bind the \"Player\" track to"))
                director->SetBinding(track.name, avatar);
        } else if (track.name == kCameraTrack) {
            CameraManager* cameras = CameraManager::Instance(engine());
            kh::CameraBrain* brain = cameras ? cameras->CameraBrain.get() : nullptr;
            if (brain) director->SetBinding(track.name, &brain->object());
            else
                log().Error("TimelineController on '" + object().Path() +
                            "': no camera brain to bind the \"Camera\" track to");
        }
    }
}

}  // namespace kh
