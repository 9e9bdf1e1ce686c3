// Exercise zones: the action button, the countdown, the exercise timer and the delayed task completion.
#include "game/minigames/physical/ExerciseDetail.h"

#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "game/activities/UIManager.h"
#include "game/world/CameraFocus.h"
#include "game/world/CameraShaker.h"

namespace kh {

// Drives a zone the player enters to do a timed exercise. Entering arms the HUD's action button, a
// press starts CountDown as a routine, and that ends in the virtual ExerciseStart. From then on
// OnFrame calls Timer while StartExercise is set and Timeout is not, until the time reads zero and
// ExerciseEnd starts CompleteTask, which completes the task. TimeRequired is counted down in
// place, so OnStart has to save it in GivenTime before the first exercise.
void ExerciseDetail::Reflect(TypeBuilder<ExerciseDetail>& t) {
    t.field("XP", &ExerciseDetail::XP)
        .field("TotalRep", &ExerciseDetail::TotalRep)
        .field("StaminaRequired", &ExerciseDetail::StaminaRequired)
        .field("coinsReward", &ExerciseDetail::coinsReward)
        .field("TimeRequired", &ExerciseDetail::TimeRequired)
        .field("spriteType", &ExerciseDetail::spriteType)
        .field("BoxCollider", &ExerciseDetail::BoxCollider)
        .field("StartExercise", &ExerciseDetail::StartExercise)
        .field("Timeout", &ExerciseDetail::Timeout)
        .field("GivenTime", &ExerciseDetail::GivenTime)
        .field("Shake", &ExerciseDetail::Shake)
        .field("cameraFocus", &ExerciseDetail::cameraFocus)
        .field("CanStart", &ExerciseDetail::CanStart)
        .op("StartCountDown", &ExerciseDetail::StartCountDown)
        .op("InitialStuff", &ExerciseDetail::InitialStuff)
        .op("ExerciseStart", &ExerciseDetail::ExerciseStart)
        .op("ExerciseEnd", &ExerciseDetail::ExerciseEnd)
        .op("Timer", &ExerciseDetail::Timer);
}

kh::UIManager* ExerciseDetail::Hud() {
    if (!hud_) hud_ = Ref<kh::UIManager>(kh::UIManager::Instance(engine()));
    return hud_.get();
}

void ExerciseDetail::OnStart() {
    Task::OnStart();
    BoxCollider = Ref<kh::BoxCollider>(object().GetComponent<kh::BoxCollider>());
    if (!BoxCollider) log().Error("ExerciseDetail '" + object().Path() + "': no box trigger on the zone");
    GivenTime = TimeRequired;
    TriggerParticle = Ref<ParticleSystem>(object().GetComponentInChildren<ParticleSystem>(true));
    cameraFocus = Ref<CameraFocus>(object().GetComponent<CameraFocus>());
    if (CameraFocus* focus = cameraFocus.get()) {
        focus->EndManually = true;
        if (VirtualCamera* camera = focus->VirtualCameraFocus.get())
            Shake = Ref<CameraShaker>(camera->object().GetComponent<CameraShaker>());
    } else {
        log().Error("ExerciseDetail '" + object().Path() + "': no CameraFocus on the zone");
    }
    if (cameraFocus && !Shake)
        log().Error("ExerciseDetail '" + object().Path() + "': the focus camera has no CameraShaker");
}

void ExerciseDetail::OnTriggerEnter(Collider& other) {
    if (kh::UIManager* ui = Hud())
        if (Button* button = ui->ActionButton.get()) {
            button->object().SetActive(true);
            // Clearing first leaves this zone's listener as the only one, so a press cannot also
            // run one left on the button earlier.
            button->onClick.RemoveAllListeners();
            // The button belongs to the HUD, so the listener holds a Ref and checks it on each
            // press instead of relying on the zone still being there.
            Ref<ExerciseDetail> self(this);
            button->onClick.AddListener([self] {
                if (ExerciseDetail* zone = self.get()) zone->StartCountDown();
            });
        }
    if (ParticleSystem* particles = TriggerParticle.get()) particles->object().SetActive(false);
    Task::OnTriggerEnter(other);
}

void ExerciseDetail::OnTriggerExit(Collider& other) {
    // Switching the box off as the exercise starts reports the player as leaving; he has not, and
    // the zone's marker must stay hidden while he exercises.
    if (kh::BoxCollider* box = BoxCollider.get(); box && !box->enabled()) return;
    if (kh::UIManager* ui = Hud())
        if (Button* button = ui->ActionButton.get()) {
            button->object().SetActive(false);
            button->onClick.RemoveAllListeners();
        }
    if (ParticleSystem* particles = TriggerParticle.get()) particles->object().SetActive(true);
    Task::OnTriggerExit(other);
}

void ExerciseDetail::StartCountDown() {
    if (kh::UIManager* ui = Hud())
        if (Button* button = ui->ActionButton.get()) {
            button->object().SetActive(false);
            // With the listener gone, a second press cannot start another countdown over this one.
            button->onClick.RemoveAllListeners();
        }
    StartRoutine(CountDown());
}

void ExerciseDetail::ShakeCamera(float duration) {
    if (CameraShaker* shaker = Shake.get()) shaker->Noise_Shake(duration);
}

// Takes 9.5 seconds in all: 3 to prepare, 2 for each of the three numbers and 0.5 for the last
// call. InitialStuff runs at the front, so a derived script has the first 3 seconds to set up
// before a number shows.
Routine ExerciseDetail::CountDown() {
    if (ParticleSystem* particles = TriggerParticle.get()) particles->object().SetActive(false);
    InitialStuff();
    co_await WaitSeconds{3};
    static const char* const kSteps[] = {"3", "2", "1"};
    for (const char* step : kSteps) {
        if (kh::UIManager* ui = Hud()) ui->StartCountDown(step);
        ShakeCamera(0.2f);
        co_await WaitSeconds{2};
    }
    if (kh::UIManager* ui = Hud()) ui->StartCountDown("GO !");
    ShakeCamera(0.2f);
    co_await WaitSeconds{0.5f};
    if (kh::UIManager* ui = Hud())
        if (RichText* label = ui->CountDownTxt.get()) label->object().SetActive(false);
    ExerciseStart();
}

// Leaves StartExercise alone: the clock stands still until something else sets it. The shown
// values become -1, which no starting time gives, so the first Timer call writes the label.
void ExerciseDetail::ExerciseStart() {
    if (kh::BoxCollider* box = BoxCollider.get()) box->SetEnabled(false);
    Timeout = false;
    shownMinutes_ = shownSeconds_ = -1;
}

// An override has to call this version, or do the same work, for the time to be restored and the
// task to complete.
void ExerciseDetail::ExerciseEnd() {
    CanStart = false;
    TimeRequired = GivenTime;
    StartRoutine(CompleteTask());
}

Routine ExerciseDetail::CompleteTask() {
    co_await WaitSeconds{1};
    // The timer label shows only around an exercise: its last reading stays up until now.
    if (kh::UIManager* ui = Hud())
        if (RichText* label = ui->TimerTxt.get()) label->object().SetActive(false);
    TaskComplete();
}

void ExerciseDetail::OnFrame() {
    if (StartExercise && !Timeout) Timer();
}

// The reading is rounded down, and 0:0 ends the exercise. From 15 the label starts at 0:15, and
// the end comes on the first frame with less than one second left, after a little over 14 seconds.
void ExerciseDetail::Timer() {
    const int minutes = static_cast<int>(std::floor(TimeRequired / 60));
    const int seconds = static_cast<int>(std::floor(std::fmod(TimeRequired, 60.0f)));
    if (minutes != shownMinutes_ || seconds != shownSeconds_) {
        shownMinutes_ = minutes;
        shownSeconds_ = seconds;
        if (kh::UIManager* ui = Hud())
            if (RichText* label = ui->TimerTxt.get()) {
                label->object().SetActive(true);
                label->text = std::to_string(minutes) + ":" + std::to_string(seconds);
            }
    }
    if (minutes <= 0 && seconds <= 0) {
        // Set before ExerciseEnd puts the full time back; otherwise, with StartExercise still set,
        // the next frame would begin counting again.
        Timeout = true;
        ExerciseEnd();
        // Returning here keeps this frame's time from being taken off the TimeRequired that
        // ExerciseEnd has just restored.
        return;
    }
    TimeRequired -= engine().time().deltaTime;
}

}  // namespace kh
