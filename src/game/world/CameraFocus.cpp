// Camera focus: the switch to the focus camera, the timed or owner-driven release, and the controls around it.
#include "game/world/CameraFocus.h"

#include "engine/anim/Animator.h"
#include "engine/scene/SceneObject.h"
#include "game/activities/UIManager.h"
#include "game/core/GameManager.h"
#include "game/world/CameraManager.h"

namespace kh {

void CameraFocus::Reflect(TypeBuilder<CameraFocus>& t) {
    t.field("FocusTimer", &CameraFocus::FocusTimer)
        .field("Priority", &CameraFocus::Priority)
        .field("BlendModeStart", &CameraFocus::BlendModeStart)
        .field("BlendModeEnd", &CameraFocus::BlendModeEnd)
        .field("OffControls", &CameraFocus::OffControls)
        .field("OnControls", &CameraFocus::OnControls)
        .field("StartDelay", &CameraFocus::StartDelay)
        .field("StartEventDelay", &CameraFocus::StartEventDelay)
        .field("EndEventDelay", &CameraFocus::EndEventDelay)
        .field("EndManually", &CameraFocus::EndManually)
        .field("VirtualCameraFocus", &CameraFocus::VirtualCameraFocus)
        .field("FollowPlayer", &CameraFocus::FollowPlayer)
        .field("LookAtPlayer", &CameraFocus::LookAtPlayer)
        .field("DisableAtEnd", &CameraFocus::DisableAtEnd)
        .field("On_VirtualCameraFocus_Start", &CameraFocus::On_VirtualCameraFocus_Start)
        .field("On_VirtualCameraFocus_End", &CameraFocus::On_VirtualCameraFocus_End)
        .op("Focus", &CameraFocus::Focus)
        .op("FocusEnd", &CameraFocus::FocusEnd);
}

void CameraFocus::OnCreate() {
    // The focus camera is live only while a focus runs.
    if (VirtualCamera* camera = VirtualCameraFocus.get()) camera->object().SetActive(false);
    else log().Error("CameraFocus '" + object().Path() + "': no VirtualCameraFocus set");
}

void CameraFocus::Focus() { StartRoutine(FocusNumerator()); }

void CameraFocus::FocusEnd() { StartRoutine(EndManulayNumerator()); }

// A zero delay does not wait a frame: with no delays the switch and the start event come at once.
Routine CameraFocus::FocusNumerator() {
    HandAnimatorToCameraManager();
    if (StartDelay > 0) co_await WaitSeconds{StartDelay};
    SetBrainBlend(BlendModeStart, "start");
    UseFocusCamera();
    SetControls(OffControls, !OffControls);
    if (StartEventDelay > 0) co_await WaitSeconds{StartEventDelay};
    On_VirtualCameraFocus_Start.Invoke();
    if (FocusTimer > 0) co_await WaitSeconds{FocusTimer};
    SetBrainBlend(BlendModeEnd, "end");
    // The brain must hold the end blend before the camera goes, or the view would return with the start one.
    co_await WaitSeconds{0.1f};
    if (EndManually) co_return;
    ReleaseFocusCamera();
    if (EndEventDelay > 0) co_await WaitSeconds{EndEventDelay};
    On_VirtualCameraFocus_End.Invoke();
    SetControls(!OnControls, OnControls);
}

// The view goes back with whichever blend the brain holds now; the focus's own routine keeps running
// unless this object is deactivated at the end.
Routine CameraFocus::EndManulayNumerator() {
    ReleaseFocusCamera();
    if (EndEventDelay > 0) co_await WaitSeconds{EndEventDelay};
    On_VirtualCameraFocus_End.Invoke();
    SetControls(!OnControls, OnControls);
    object().SetActive(!DisableAtEnd);
}

void CameraFocus::HandAnimatorToCameraManager() {
    VirtualCamera* camera = VirtualCameraFocus.get();
    if (!camera) return;  // reported where the camera is switched to
    Animator* animator = camera->object().GetComponent<Animator>();
    if (!animator) return;
    if (CameraManager* cameras = CameraManager::Instance(engine())) cameras->AddCameraAnimator(Ref<Animator>(animator));
    else log().Error("CameraFocus '" + object().Path() + "': no CameraManager to hand the focus camera's animator to");
}

void CameraFocus::SetBrainBlend(const CameraBlend& blend, const char* which) {
    CameraManager* cameras = CameraManager::Instance(engine());
    kh::CameraBrain* brain = cameras ? cameras->CameraBrain.get() : nullptr;
    if (brain) {
        brain->defaultBlend = blend;
        return;
    }
    log().Error("CameraFocus '" + object().Path() + "': no " +
                (cameras ? "CameraBrain on the CameraManager" : "CameraManager") + " to set the " + which +
                " blend on");
}

void CameraFocus::UseFocusCamera() {
    VirtualCamera* camera = VirtualCameraFocus.get();
    if (!camera) {
        log().Error("CameraFocus '" + object().Path() + "': no VirtualCameraFocus to switch the view to");
        return;
    }
    camera->object().SetActive(true);
    camera->priority = Priority;
    if (!FollowPlayer && !LookAtPlayer) return;
    GameManager* gm = GameManager::Instance(engine());
    Animator* player = gm ? gm->Player.get() : nullptr;
    if (!player) {
        log().Error("CameraFocus '" + object().Path() + "': no player to follow or look at");
        return;
    }
    const Ref<SceneObject> target(&player->object());
    if (FollowPlayer) camera->follow = target;
    if (LookAtPlayer) camera->lookAt = target;
}

void CameraFocus::ReleaseFocusCamera() {
    VirtualCamera* camera = VirtualCameraFocus.get();
    if (!camera) {
        log().Error("CameraFocus '" + object().Path() + "': no VirtualCameraFocus to release");
        return;
    }
    camera->object().SetActive(false);
    camera->priority = 0;
}

// The HUD's focus flag first (it also sets the controls), then the controls as asked.
void CameraFocus::SetControls(bool hudFocus, bool canControl) {
    if (UIManager* ui = UIManager::Instance(engine())) ui->Focus(hudFocus);
    else log().Error("CameraFocus '" + object().Path() + "': no UIManager to set the HUD focus on");
    if (GameManager* gm = GameManager::Instance(engine())) gm->SetControlls(canControl);
    else log().Error("CameraFocus '" + object().Path() + "': no GameManager to set the player's controls");
}

}  // namespace kh
