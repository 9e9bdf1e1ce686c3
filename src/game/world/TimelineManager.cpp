// The cutscene service: playing, skipping, and cutscene mode for the player, the HUD and the camera.
#include "game/world/TimelineManager.h"

#include <string>

#include "engine/scene/SceneObject.h"
#include "game/activities/UIManager.h"
#include "game/core/GameManager.h"
#include "game/world/CameraManager.h"
#include "game/world/TimelineHandler.h"

namespace kh {

void TimelineManager::Init() {
    GameManager* gm = GameManager::Instance(engine());
    Animator* player = gm ? gm->Player.get() : nullptr;
    if (player) {
        Player = Ref<TimelineHandler>(player->object().GetComponent<TimelineHandler>());
        LIK = Ref<LookAtIK>(player->object().GetComponentInChildren<LookAtIK>(true));
        if (!Player)
            log().Error("TimelineManager: the player '" + player->object().Path() + "' has no TimelineHandler");
    } else {
        Player = nullptr;
        LIK = nullptr;
        log().Error("TimelineManager: no player to put into cutscene mode");
    }
    SkipButtonHandler(false);
}

void TimelineManager::PlayFromTimelines(PlayableDirector* director) {
    if (!director) {
        log().Error("TimelineManager: PlayFromTimelines was given no timeline player");
        return;
    }
    activeCutscene = Ref<PlayableDirector>(director);
    director->Play();
    Button* skip = SkipButton.get();
    if (!skip) {
        log().Error("TimelineManager: no SkipButton to wire to the cutscene");
        return;
    }
    // Only one skip at a time: a run-time listener left by an earlier cutscene goes.
    skip->onClick.RemoveAllListeners();
    const Ref<TimelineManager> self(this);
    skip->onClick.AddListener([self] {
        if (TimelineManager* tm = self.get()) tm->SkipCutscene();
    });
}

void TimelineManager::isTimeLine(bool on) {
    if (TimelineHandler* handler = Player.get()) handler->IsTimeLine(on);
    else log().Error("TimelineManager: no TimelineHandler on the player to switch cutscene mode");
    if (UIManager* ui = UIManager::Instance(engine())) {
        ui->Focus(on);
        ui->CutscenePlaying(on);
    } else log().Error("TimelineManager: no UIManager to switch the controls");
    if (!on) return;
    if (CameraManager* cameras = CameraManager::Instance(engine()))
        cameras->ChangeCameraUpdateMode(CameraUpdateMethod::Automatic);
    else log().Error("TimelineManager: no CameraManager to set the camera timing");
}

void TimelineManager::SkipButtonHandler(bool show) {
    if (Button* skip = SkipButton.get()) skip->object().SetActive(show);
    else log().Error("TimelineManager: no SkipButton to " + std::string(show ? "show" : "hide"));
}

void TimelineManager::SkipCutscene() {
    PlayableDirector* director = activeCutscene.get();
    if (!director) {
        if (activeCutscene.id()) log().Error("TimelineManager: the cutscene to skip is gone");
        return;
    }
    // Jumping a finished cutscene would switch its tracks on again.
    if (director->state() == PlayState::Stopped) {
        log().Info("TimelineManager: the cutscene on '" + director->object().Path() +
                   "' is not playing; nothing to skip");
        return;
    }
    // The last tenth of a second still plays, so whatever hangs on the end happens as usual.
    director->SetTime(director->duration() - 0.1);
}

}  // namespace kh
