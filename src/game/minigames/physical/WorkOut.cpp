// Workouts: the stance, the slow-down that holds the animation unless the player taps, the last-rep
// check and the end of the exercise, won or failed.
#include "game/minigames/physical/WorkOut.h"

#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "game/activities/ActionTrigger.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/UIManager.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/world/CameraFocus.h"
#include "game/world/CameraShaker.h"
#include "game/world/StateIK.h"

namespace kh {

namespace {
// Runs a workout from stance to finish: InitialStuff finds the fader and the player's animator,
// then SetStance places the player, starts the animation and launches the SlowDown routine.
// SlowDown keeps pulling the animator's speed down while Performing is set, and TapWorkOut::Tap
// puts it back to 1. Each counted rep goes through RepChecker, which on the last one hides the tap
// buttons and schedules ExerciseEnd. ExerciseEnd decides between failure and win, undoes the
// stance and clears the count for the next use.
constexpr float kHeldSpeed = 0.05f;  // the exercise barely moves between taps
}

void WorkOut::Reflect(TypeBuilder<WorkOut>& t) {
    t.field("SlowDownTime", &WorkOut::SlowDownTime)
        .field("Actor", &WorkOut::Actor)
        .field("PlayerPosAfterExercise", &WorkOut::PlayerPosAfterExercise)
        .field("PlayerPosForExercise", &WorkOut::PlayerPosForExercise)
        .field("ActionToPerform", &WorkOut::ActionToPerform)
        .field("IK", &WorkOut::IK)
        .field("OnExerciseStart", &WorkOut::OnExerciseStart)
        .field("OnExerciseEnd", &WorkOut::OnExerciseEnd)
        .field("Player", &WorkOut::Player)
        .field("GetFading", &WorkOut::GetFading)
        .field("count", &WorkOut::count)
        .field("Performing", &WorkOut::Performing)
        .op("SetStance", &WorkOut::SetStance)
        .op("RepChecker", &WorkOut::RepChecker)
        .op("ButtonsStatus", &WorkOut::ButtonsStatus)
        .op("ExerciseComplete", &WorkOut::ExerciseComplete);
}

// Both refs must be filled before SetStance, which fades through GetFading and drives Player.
// Without a GameManager, Player keeps the value it had.
void WorkOut::InitialStuff() {
    ExerciseDetail::InitialStuff();
    GetFading = Ref<Fading>(Fading::Instance(engine()));
    if (GameManager* gm = GameManager::Instance(engine())) Player = gm->Player;
    SetStance();
}

void WorkOut::SetStance() {
    if (Fading* fader = GetFading.get()) fader->DoFading(FadingMode::FadeOut, 1, 1);
    if (!PlayerPosForExercise)
        log().Error("WorkOut '" + object().Path() + "': no PlayerPosForExercise; the father stays put");
    else if (GameManager* gm = GameManager::Instance(engine())) gm->SetPlayerPosition(PlayerPosForExercise);
    if (CameraFocus* focus = cameraFocus.get()) focus->Focus();
    if (StateIK* ik = IK.get()) ik->SetEnabled(true);
    if (Animator* animator = Player.get()) {
        animator->CrossFadeInFixedTime(ActionToPerform, 0.1f);
        animator->SetBool("Action", true);
    } else {
        log().Error("WorkOut '" + object().Path() + "': the GameManager has no Player animator");
    }
    // Set before the routine starts, because SlowDown's loop runs only while this is true.
    Performing = true;
    StartRoutine(SlowDown());
}

// Each tick overwrites the speed a tap has set, so with SlowDownTime 0.3 one tap buys at most
// about 0.3 seconds of full speed. At timeScale 1 the held speed is 0.05; at 0 the animation
// stands still.
Routine WorkOut::SlowDown() {
    while (Performing) {
        co_await WaitSeconds{SlowDownTime};
        Animator* animator = Player.get();
        if (animator) animator->speed = kHeldSpeed * engine().time().timeScale;
        // The exercise may have ended during the wait. The line above has then just slowed the
        // animator again, so full speed is put back before leaving.
        if (!Performing) {
            if (animator) animator->speed = 1;
            co_return;
        }
        log().Info("Performing...");
    }
}

void WorkOut::ExerciseStart() {
    ExerciseDetail::ExerciseStart();
    StartExercise = true;
    if (kh::UIManager* ui = Hud()) ui->ExerciseStartInfo(TotalRep);
    log().Info("Count" + std::to_string(count));
    OnExerciseStart.Invoke();
}

// Called after each increment of count. The test is for equality, so passing the target starts the
// ending once: with TotalRep 10 the tenth rep does it, and an eleventh returns here.
void WorkOut::RepChecker() {
    if (count != TotalRep) return;
    // Cleared first because ButtonsStatus passes this flag straight to SetActive; false hides both
    // tap buttons.
    StartExercise = false;
    ButtonsStatus();
    StartRoutine(EndExerciseWait());
    if (CameraShaker* shaker = Shake.get()) shaker->CameraReset_virtual();
}

void WorkOut::ButtonsStatus() {
    kh::UIManager* ui = Hud();
    if (!ui) return;
    if (Button* button = ui->TapButton1.get()) button->object().SetActive(StartExercise);
    if (Button* button = ui->TapButton2.get()) button->object().SetActive(StartExercise);
}

// Performing stays true through these two seconds, so SlowDown keeps ticking until ExerciseEnd
// clears it.
Routine WorkOut::EndExerciseWait() {
    co_await WaitSeconds{2};
    ExerciseEnd();
}

void WorkOut::ExerciseEnd() {
    ExerciseDetail::ExerciseEnd();
    // Failure needs both a short count and Timeout: 7 of 10 with Timeout set fails the activity,
    // while 10 of 10 with Timeout set still goes to the win branch.
    if (count != TotalRep && Timeout) {
        log().Info("TrueTimeout Failed");
        ActivityManager* manager = ActivityManager::Instance(engine());
        if (kh::Activity* current = manager ? manager->currentActivity.get() : nullptr) current->ActivityFailed();
        else log().Error("WorkOut '" + object().Path() + "': no current activity to fail");
    } else {
        log().Info(std::string(Timeout ? "True" : "False") + "Timeout Win");
    }
    if (Fading* fader = GetFading.get()) fader->DoFading(FadingMode::FadeOut, 1, 1);
    // Stops SlowDown at its next check and makes TapWorkOut::Rep ignore late rep events.
    Performing = false;
    Animator* animator = Player.get();
    // Without this the player's later animations would go on at the held speed.
    if (animator) animator->speed = 1;
    if (CameraFocus* focus = cameraFocus.get()) focus->FocusEnd();
    if (kh::UIManager* ui = Hud()) {
        if (SceneObject* panel = ui->ExerciseInfoPanel.get()) panel->SetActive(false);
        // The big rep number would otherwise stay over whatever the day shows next.
        if (RichText* repNumber = ui->RepCountAnimTxt.get()) repNumber->object().SetActive(false);
    }
    if (animator) animator->SetBool("Action", false);
    if (StateIK* ik = IK.get()) ik->SetEnabled(false);
    if (PlayerPosAfterExercise)
        if (GameManager* gm = GameManager::Instance(engine())) gm->SetPlayerPosition(PlayerPosAfterExercise);
    OnExerciseEnd.Invoke();
    // Reset last, so the test above and the OnExerciseEnd listeners still see the final count.
    count = 0;
}

}  // namespace kh
