// The gameplay hub.
#include "game/core/GameManager.h"

#include "game/activities/UIManager.h"
#include "game/ads/AdsCalls.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/Fading.h"
#include "game/world/CameraManager.h"

namespace kh {

void GameManager::OnCreate() { SetOnCreation(engine(), this); }

void GameManager::OnStart() { InitAllBehavior(); }

void GameManager::OnFrame() { m_TickUpdate.Invoke(); }

void GameManager::OnPhysicsStep() { m_FixedTickUpdate.Invoke(); }

void GameManager::InitAllBehavior() {
    Mobile = engine().mobile();
    engine().time().targetFrameRate = 60;
    Animator* player = Player.get();
    Controller = Ref<ControllerInputManager>(player ? player->object().GetComponent<ControllerInputManager>() : nullptr);
    // Every script of the scene has run its creation hook by now, so all have registered.
    m_InitAllBehavior.Invoke();
}

ControllerInputManager* GameManager::controller() const { return Controller.get(); }

void GameManager::SetControlls(bool value) {
    if (ControllerInputManager* c = Controller.get()) c->CanControl = value;
}

void GameManager::PlayerControlsStatus(bool status) {
    // true = driving, false = walking.
    if (Animator* p = Player.get()) p->object().SetActive(!status);
    if (UIManager* ui = UIManager::Instance(engine())) {
        if (SceneObject* walk = ui->PlayerControls.get()) walk->SetActive(!status);
        if (SceneObject* drive = ui->CarControls.get()) drive->SetActive(status);
    }
    if (SceneObject* car = Car.get()) car->SetActive(status);
    if (CameraManager* cm = CameraManager::Instance(engine())) {
        if (VehicleCamera* chase = cm->vehicleCamera.get()) chase->SetEnabled(status);
        // Above the orbit camera while driving; the brain blends over to it.
        if (VirtualCamera* carCam = cm->Car_VCam.get()) carCam->priority = status ? 11 : 0;
    }
}

void GameManager::SetPlayerPosition(Ref<SceneObject> target) {
    Animator* p = Player.get();
    SceneObject* t = target.get();
    if (!p || !t) return;
    p->object().transform().SetPositionAndRotation(t->transform().position(), t->transform().rotation());
}

void GameManager::SetCarPosition(Ref<SceneObject> target) {
    SceneObject* car = Car.get();
    SceneObject* t = target.get();
    if (!car || !t) return;
    car->transform().SetPositionAndRotation(t->transform().position(), t->transform().rotation());
}

void GameManager::NPCCarStatus(bool b, bool g, bool m) {
    const bool wanted[3] = {b, g, m};
    for (size_t i = 0; i < 3; ++i) {
        if (i >= CarNPCs.size()) {
            log().Error("GameManager: CarNPCs has no entry " + std::to_string(i));
            continue;
        }
        if (SceneObject* o = CarNPCs[i].get()) o->SetActive(wanted[i]);
    }
}

void GameManager::PlayerStatus(float time) {
    if (Fading* f = Fading::Instance(engine())) f->DoFading(FadingMode::FadeOut, 1, 1);
    StartRoutine(PlayerStatusRoutine(time));
}

Routine GameManager::PlayerStatusRoutine(float time) {
    if (Animator* p = Player.get()) p->object().SetActive(false);
    co_await WaitSeconds{time};
    if (Animator* p = Player.get()) p->object().SetActive(true);
}

void GameManager::TimeScale(float time) { engine().time().timeScale = time; }

void GameManager::LogAnalytic(std::string str) { log().Info(str); }

void GameManager::PauseAds() {
    CallAds(engine(), "No pause ads", [](AdsLayer& ads) { ads.ShowInterstitial(); });
}

void GameManager::RewardedAds() {
    CallAds(engine(), "No rewarded ads", [](AdsLayer& ads) { ads.ShowRewardedVideo(); });
}

}  // namespace kh
