// A workout: an exercise zone where the father takes a stance on a spot and performs an exercise
// animation held almost still unless the player keeps it going; wins on the last rep, fails on time.
#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "game/minigames/physical/ExerciseDetail.h"

namespace kh {

class ActionTrigger;
class StateIK;
class Fading;

class WorkOut : public ExerciseDetail {
public:
    float SlowDownTime = 0.3f;  // period of the slow-down ticks
    Ref<ActionTrigger> Actor;
    Ref<SceneObject> PlayerPosAfterExercise;
    Ref<SceneObject> PlayerPosForExercise;
    std::string ActionToPerform;  // the father's animator state for the exercise
    Ref<StateIK> IK;
    EventList OnExerciseStart;
    EventList OnExerciseEnd;
    Ref<Animator> Player;
    Ref<Fading> GetFading;
    int count = 0;
    bool Performing = false;

    void OnStart() override { ExerciseDetail::OnStart(); }
    void InitialStuff() override;
    void ExerciseStart() override;
    void ExerciseEnd() override;

    void SetStance();
    Routine SlowDown();
    void RepChecker();
    void ButtonsStatus();
    Routine EndExerciseWait();
    void ExerciseComplete() {}

    static void Reflect(TypeBuilder<WorkOut>& t);
};

}  // namespace kh
