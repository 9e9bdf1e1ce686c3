// The gameplay hub.
#include "game/core/GameManager.h"

#include "game/activities/UIManager.h"
#include "game/ads/AdsCalls.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/Fading.h"
#include "game/world/CameraManager.h"
#include "game/world/CarDoors.h"
#include "game/world/PathManager.h"

namespace kh {

// Runs a gameplay scene: it registers itself on creation, fires the initialisation list on start,
// then passes each frame and physics step on to its lists. The other methods act on the shared
// player, car, cameras, controls, clock and ads. They look up scene objects at the time of the
// call and skip those that are absent, so a scene lacking a car or a UI still gets the rest of the
// change.
void GameManager::OnCreate() { SetOnCreation(engine(), this); }

void GameManager::OnStart() { InitAllBehavior(); }

void GameManager::OnFrame() { m_TickUpdate.Invoke(); }

void GameManager::OnPhysicsStep() { m_FixedTickUpdate.Invoke(); }

void GameManager::InitAllBehavior() {
    // Mobile, the frame rate and Controller are set before the list is invoked, so the scripts it
    // calls can already read them.
    Mobile = engine().mobile();
    engine().time().targetFrameRate = 60;
    Animator* player = Player.get();
    Controller = Ref<ControllerInputManager>(player ? player->object().GetComponent<ControllerInputManager>()
                                                    : nullptr);
    // Every script of the scene has run its creation hook by now, so all have registered.
    m_InitAllBehavior.Invoke();
}

ControllerInputManager* GameManager::controller() const { return Controller.get(); }

void GameManager::SetControlls(bool value) {
    if (ControllerInputManager* input = Controller.get()) input->CanControl = value;
    if (PathManager* guide = PathManager::Instance(engine())) guide->SetHidden(!value);
}

void GameManager::PlayerControlsStatus(bool status) {
    // true = driving, false = walking.
    SceneObject* car = Car.get();
    Animator* player = Player.get();
    const bool wasDriving = car && car->activeSelf() && !(player && player->object().activeSelf());
    // Getting out: the father steps out by the driver's door while the car is still there to read.
    if (!status && wasDriving && player)
        if (CarDoors* doors = car->GetComponent<CarDoors>()) doors->GetOut(player->object());
    if (player) player->object().SetActive(!status);
    if (UIManager* ui = UIManager::Instance(engine())) {
        if (SceneObject* walk = ui->PlayerControls.get()) walk->SetActive(!status);
        if (SceneObject* drive = ui->CarControls.get()) drive->SetActive(status);
    }
    if (car) car->SetActive(status);
    if (CameraManager* cameras = CameraManager::Instance(engine())) {
        if (VehicleCamera* chase = cameras->vehicleCamera.get()) chase->SetEnabled(status);
        // Above the orbit camera while driving; the brain blends over to it.
        if (VirtualCamera* carCam = cameras->Car_VCam.get()) carCam->priority = status ? 11 : 0;
    }
    if (status == wasDriving || !car) return;
    // A real change of seat: the driver's door swings, and a quick fade hides the swap.
    if (status)
        if (CarDoors* doors = car->GetComponent<CarDoors>()) doors->GetIn();
    // A fade already under way (the scene's own, as it loads) already hides it.
    Fading* fading = Fading::Instance(engine());
    if (fading && fading->RunningRoutines() == 0) fading->DoFading(FadingMode::FadeOut, kSeatFadeSpeed, 0);
}

void GameManager::SetPlayerPosition(Ref<SceneObject> target) {
    Animator* player = Player.get();
    SceneObject* spot = target.get();
    // With either end missing nothing moves; the player takes both position and rotation from the
    // target.
    if (!player || !spot) return;
    player->object().transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
}

void GameManager::SetCarPosition(Ref<SceneObject> target) {
    SceneObject* car = Car.get();
    SceneObject* spot = target.get();
    if (!car || !spot) return;
    car->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
}

void GameManager::NPCCarStatus(bool boy, bool girl, bool mother) {
    const bool wanted[3] = {boy, girl, mother};
    for (size_t i = 0; i < 3; ++i) {
        // With two entries in CarNPCs, the boy's and the girl's are set and index 2 is logged; a
        // short list does not stop the earlier ones.
        if (i >= CarNPCs.size()) {
            log().Error("GameManager: CarNPCs has no entry " + std::to_string(i));
            continue;
        }
        if (SceneObject* npcCar = CarNPCs[i].get()) npcCar->SetActive(wanted[i]);
    }
}

// The fade and the hiding are timed apart. The overlay waits one second at full alpha and then
// clears over about another, so a time of 1 brings the player back just as the overlay starts to
// clear.
void GameManager::PlayerStatus(float time) {
    if (Fading* fading = Fading::Instance(engine())) fading->DoFading(FadingMode::FadeOut, 1, 1);
    StartRoutine(PlayerStatusRoutine(time));
}

Routine GameManager::PlayerStatusRoutine(float time) {
    if (Animator* player = Player.get()) player->object().SetActive(false);
    co_await WaitSeconds{time};
    // The Ref is read again after the wait because the player may be gone by then.
    if (Animator* player = Player.get()) player->object().SetActive(true);
}

void GameManager::TimeScale(float time) { engine().time().timeScale = time; }

void GameManager::LogAnalytic(std::string line) { log().Info(line); }

void GameManager::PauseAds() {
    CallAds(engine(), "No pause ads", [](AdsLayer& ads) { ads.ShowInterstitial(); });
}

void GameManager::RewardedAds() {
    CallAds(engine(), "No rewarded ads", [](AdsLayer& ads) { ads.ShowRewardedVideo(); });
}

}  // namespace kh
