// An exercise zone: a task whose action button runs a "3, 2, 1, GO !" countdown, then a timed exercise
// that derived scripts fill in; the task completes one second after the exercise ends.
#pragma once
#include <string>

#include "engine/physics/Colliders.h"
#include "game/activities/ButtonEventsAssign.h"
#include "game/activities/Task.h"

namespace kh {

class CameraShaker;
class CameraFocus;
class UIManager;

class ExerciseDetail : public Task {
public:
    int XP = 250;
    int TotalRep = 15;
    int StaminaRequired = 20;
    int coinsReward = 5;
    float TimeRequired = 15;  // seconds left while the exercise runs
    ButtonSpriteType spriteType = ButtonSpriteType::None;
    Ref<kh::BoxCollider> BoxCollider;
    bool StartExercise = false;  // the timer runs only while this is set
    bool Timeout = false;
    float GivenTime = 0;  // the full time, taken at start
    Ref<CameraShaker> Shake;
    Ref<CameraFocus> cameraFocus;
    bool CanStart = false;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnStart() override;
    virtual void InitialStuff() {}
    virtual void ExerciseStart();
    virtual void ExerciseEnd();
    void OnFrame() override;

    void StartCountDown();
    Routine CountDown();
    Routine CompleteTask();
    void Timer();

    static void Reflect(TypeBuilder<ExerciseDetail>& t);

protected:
    void ShakeCamera(float duration);
    kh::UIManager* Hud();  // the HUD, found once

private:
    Ref<kh::UIManager> hud_;
    // The timer label is written only when its text changes: once a second, not every frame.
    int shownMinutes_ = -1;
    int shownSeconds_ = -1;
};

}  // namespace kh
