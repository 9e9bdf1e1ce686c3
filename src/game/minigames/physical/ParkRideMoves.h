// A park ride's swipe tricks: a countdown, direction indicators answered by swipes, a timer and the end.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Tween.h"

namespace kh {

class CameraFocus;
class Fading;
class Swipe;

class ParkRideMoves : public Script {
public:
    Ref<Animator> RideAnim;      // optional: the ride's own, with bools "Stop" and "Start"
    Ref<SceneObject> RidePanel;  // its first child is the intro shown before the countdown
    Ref<Button> OkayBtn;
    Ref<SceneObject> PlayerPosAfterDance;
    Ref<SceneObject> ParticlePos;
    std::vector<Ref<SceneObject>> Indicators;  // right, left, up, down
    std::vector<Ref<SceneObject>> PlayerLives;
    Ref<kh::CameraFocus> CameraFocus;
    float TimeForTaskDone = 10;
    Ref<SceneObject> TimerObject;
    EventList OnTrickPerform;  // nothing invokes it; kept for scene data
    EventList OnComplete;
    Ref<kh::Swipe> GetSwipe;
    Ref<RichText> TimerTxt;
    Ref<Tween> timerTween;
    Ref<Tween> HealthTween;  // nothing uses it
    int count = 0;
    int rand = 0;
    float GivenTime = 0;
    bool Timeout = false;
    bool StartTimer = false;
    bool Wrong = false;
    Ref<Fading> GetFading;

    static constexpr float kPauseSeconds = 1;  // after a right or a wrong swipe

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

    void PlayerReadyForRide();
    void StartTricks();
    Routine StartStuff();
    void StartTiming();
    void ShowIndicator();
    void Swipe();
    void WrongSwipe();
    // The one-second pauses after a right and a wrong swipe, then the next indicator.
    void NextIndicator();
    void WrongMove();
    void Timer();
    void TaskOver();
    void Result() {}

    // Where the ride is, for tests and the log.
    bool countingDown() const { return countingDown_; }
    bool paused() const { return pauseLeft_ > 0; }

    static void Reflect(TypeBuilder<ParkRideMoves>& t);

private:
    void SetRideBools(bool start);
    void WriteTimer(int minutes, int seconds);

    bool countingDown_ = false;
    float pauseLeft_ = 0;  // a pause runs while this is above 0
    int shownMinutes_ = -1, shownSeconds_ = -1;
};

}  // namespace kh
