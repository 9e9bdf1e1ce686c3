// The park ride: preparation, countdown, indicators and swipes, the timer and the end.
#include "game/minigames/physical/ParkRideMoves.h"

#include <cmath>
#include <cstdio>

#include "game/activities/UIManager.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/minigames/physical/ParticleHandler.h"
#include "game/minigames/physical/Swipe.h"
#include "game/world/CameraFocus.h"

namespace kh {

// Runs a ride in which the player answers direction indicators with swipes until the time is up.
// PlayerReadyForRide comes first, as it arms the button that calls StartTricks and stores the
// ride's length; StartStuff then counts down and starts the timer and the first indicator. From
// there OnFrame drives both the clock and the pause: a swipe, right or wrong, sets pauseLeft_, and
// when that runs out ShowIndicator picks again. When the clock reads zero, TaskOver stops the ride
// and invokes OnComplete.
void ParkRideMoves::Reflect(TypeBuilder<ParkRideMoves>& t) {
    t.field("RideAnim", &ParkRideMoves::RideAnim)
        .field("RidePanel", &ParkRideMoves::RidePanel)
        .field("OkayBtn", &ParkRideMoves::OkayBtn)
        .field("PlayerPosAfterDance", &ParkRideMoves::PlayerPosAfterDance)
        .field("ParticlePos", &ParkRideMoves::ParticlePos)
        .field("Indicators", &ParkRideMoves::Indicators)
        .field("PlayerLives", &ParkRideMoves::PlayerLives)
        .field("CameraFocus", &ParkRideMoves::CameraFocus)
        .field("TimeForTaskDone", &ParkRideMoves::TimeForTaskDone)
        .field("TimerObject", &ParkRideMoves::TimerObject)
        .field("OnTrickPerform", &ParkRideMoves::OnTrickPerform)
        .field("OnComplete", &ParkRideMoves::OnComplete)
        .field("GetSwipe", &ParkRideMoves::GetSwipe)
        .field("TimerTxt", &ParkRideMoves::TimerTxt)
        .field("timerTween", &ParkRideMoves::timerTween)
        .field("HealthTween", &ParkRideMoves::HealthTween)
        .field("count", &ParkRideMoves::count)
        .field("rand", &ParkRideMoves::rand)
        .field("GivenTime", &ParkRideMoves::GivenTime)
        .field("Timeout", &ParkRideMoves::Timeout)
        .field("StartTimer", &ParkRideMoves::StartTimer)
        .field("Wrong", &ParkRideMoves::Wrong)
        .field("GetFading", &ParkRideMoves::GetFading)
        .op("PlayerReadyForRide", &ParkRideMoves::PlayerReadyForRide)
        .op("StartTricks", &ParkRideMoves::StartTricks)
        .op("StartTiming", &ParkRideMoves::StartTiming)
        .op("ShowIndicator", &ParkRideMoves::ShowIndicator)
        .op("Swipe", &ParkRideMoves::Swipe)
        .op("WrongSwipe", &ParkRideMoves::WrongSwipe)
        .op("TaskOver", &ParkRideMoves::TaskOver)
        .op("Result", &ParkRideMoves::Result);
}

void ParkRideMoves::OnStart() {
    if (SceneObject* timer = TimerObject.get()) {
        timerTween = Ref<Tween>(timer->GetComponent<Tween>());
        TimerTxt = Ref<RichText>(timer->GetComponent<RichText>());
    }
    count = 0;
}

// If countingDown_ stayed set after a disable in mid-countdown, StartTricks would refuse every
// later press, since the routine that clears the flag is gone.
void ParkRideMoves::OnDisable() {
    // Routines stop with the object; the pause goes with them.
    countingDown_ = false;
    pauseLeft_ = 0;
}

void ParkRideMoves::PlayerReadyForRide() {
    if (Button* okay = OkayBtn.get()) {
        // Cleared first so that calling this again leaves one StartTricks on the button, not two.
        okay->onClick.RemoveAllListeners();
        okay->onClick.AddListener([this] { StartTricks(); });
    }
    GetFading = Ref<Fading>(Fading::Instance(engine()));
    GivenTime = TimeForTaskDone;
    if (Animator* ride = RideAnim.get()) ride->SetBool("Stop", true);
    if (Fading* fader = GetFading.get()) fader->DoFading(FadingMode::FadeOut, 1, 1);
    if (kh::CameraFocus* focus = CameraFocus.get()) focus->Focus();
    for (Ref<SceneObject>& indicator : Indicators)
        if (SceneObject* o = indicator.get()) o->SetActive(false);
    if (SceneObject* panel = RidePanel.get()) {
        for (SceneObject* child : panel->children()) child->SetActive(false);
        if (!panel->children().empty()) panel->children().front()->SetActive(true);
        panel->SetActive(true);
    }
}

void ParkRideMoves::StartTricks() {
    // A second press while a ride is under way would start a second countdown over it.
    if (countingDown_ || StartTimer) return;
    countingDown_ = true;
    StartRoutine(StartStuff());
    // Timer counts TimeForTaskDone itself down, so the length is put back from GivenTime here,
    // well before the six seconds of countdown are over and Timer reads it.
    TimeForTaskDone = GivenTime;
}

Routine ParkRideMoves::StartStuff() {
    co_await WaitSeconds{1};
    UIManager* hud = UIManager::Instance(engine());
    if (hud) hud->StartCountDown("Ready !");
    co_await WaitSeconds{2};
    if (hud) hud->StartCountDown("Set");
    co_await WaitSeconds{2};
    if (hud) hud->StartCountDown("Go !");
    co_await WaitSeconds{1};
    // No wait lies between this and StartTiming setting StartTimer, so a press cannot find both
    // flags clear while the ride is starting.
    countingDown_ = false;
    if (hud)
        if (RichText* countdown = hud->CountDownTxt.get()) countdown->object().SetActive(false);
    for (Ref<SceneObject>& life : PlayerLives)
        if (SceneObject* o = life.get()) o->SetActive(true);
    for (Ref<SceneObject>& indicator : Indicators)
        if (SceneObject* o = indicator.get()) o->SetActive(false);
    SetRideBools(true);
    StartTiming();
    ShowIndicator();
}

// A ride with its own Animator gets both bools and the player's is left alone; without one, only
// Start is set, on the player's Animator.
void ParkRideMoves::SetRideBools(bool start) {
    if (Animator* ride = RideAnim.get()) {
        ride->SetBool("Stop", !start);
        ride->SetBool("Start", start);
        return;
    }
    if (GameManager* hub = GameManager::Instance(engine()))
        if (Animator* player = hub->Player.get()) player->SetBool("Start", start);
}

void ParkRideMoves::StartTiming() {
    SceneObject* timer = TimerObject.get();
    if (!timer) {
        log().Warning("ParkRideMoves.StartTiming: no TimerObject; the ride is timed without a label");
    } else {
        if (SceneObject* parent = timer->parent()) parent->SetActive(true);
        timer->SetActive(true);
    }
    Timeout = false;
    StartTimer = true;
    shownMinutes_ = shownSeconds_ = -1;
    if (Tween* tween = timerTween.get()) RestartTweens(tween->object(), tween->id);
}

// Turns back on the input that Swipe or WrongSwipe turned off. It hides every indicator, not just
// the last, because a wrong swipe leaves its indicator showing through the pause.
void ParkRideMoves::ShowIndicator() {
    if (kh::Swipe* swipe = GetSwipe.get()) swipe->SetEnabled(true);
    for (Ref<SceneObject>& indicator : Indicators)
        if (SceneObject* o = indicator.get()) o->SetActive(false);
    if (Indicators.empty()) {
        log().Warning("ParkRideMoves.ShowIndicator: no Indicators");
        return;
    }
    // rand is used as an index without a check, so this relies on Range leaving out its upper
    // bound: four indicators give 0 to 3. The same one can come up twice running.
    rand = engine().random().Range(0, static_cast<int>(Indicators.size()));
    if (SceneObject* shown = Indicators[static_cast<size_t>(rand)].get()) {
        RestartTweens(*shown, "Scale");
        shown->SetActive(true);
    }
}

void ParkRideMoves::Swipe() {
    ++count;
    // Swipes stay off until ShowIndicator, so one indicator counts once.
    if (kh::Swipe* swipe = GetSwipe.get()) swipe->SetEnabled(false);
    if (ParticleHandler* particles = ParticleHandler::Instance(engine())) particles->SwipeCorrect(ParticlePos);
    NextIndicator();
}

void ParkRideMoves::WrongSwipe() {
    log().Info("Wron SWipe ha");
    Wrong = true;
    if (kh::Swipe* swipe = GetSwipe.get()) swipe->SetEnabled(false);
    WrongMove();
}

// Hides only the indicator rand points at; the next one appears once OnFrame has used up the
// pause. The range check covers a list that has become shorter or empty since rand was drawn.
void ParkRideMoves::NextIndicator() {
    if (rand >= 0 && rand < static_cast<int>(Indicators.size()))
        if (SceneObject* shown = Indicators[static_cast<size_t>(rand)].get()) shown->SetActive(false);
    pauseLeft_ = kPauseSeconds;
}

void ParkRideMoves::WrongMove() { pauseLeft_ = kPauseSeconds; }

void ParkRideMoves::OnFrame() {
    // Timer goes first: if it ends the ride, TaskOver has set pauseLeft_ to 0 and the block below
    // is skipped, so no indicator appears after the end.
    if (StartTimer && !Timeout) Timer();
    // The pause is stepped here rather than in a routine, so a swipe allocates nothing.
    if (pauseLeft_ > 0) {
        pauseLeft_ -= engine().time().deltaTime;
        if (pauseLeft_ <= 0) {
            pauseLeft_ = 0;
            ShowIndicator();
        }
    }
}

void ParkRideMoves::WriteTimer(int minutes, int seconds) {
    if (minutes == shownMinutes_ && seconds == shownSeconds_) return;
    shownMinutes_ = minutes;
    shownSeconds_ = seconds;
    RichText* label = TimerTxt.get();
    if (!label) return;
    // Two ints of at most 11 characters each, the colon and the ending zero need 24, so 32 always
    // holds the text.
    char text[32];
    std::snprintf(text, sizeof text, "%d:%d", minutes, seconds);
    label->text.assign(text);
}

// Minutes and seconds are rounded down: 75.5 reads 1:15. The ride ends at 0:0, on the first frame
// with less than a second left, so a length of 10 runs a little over nine seconds.
void ParkRideMoves::Timer() {
    const int minutes = static_cast<int>(std::floor(TimeForTaskDone / 60));
    const int seconds = static_cast<int>(std::floor(std::fmod(TimeForTaskDone, 60.0f)));
    WriteTimer(minutes, seconds);
    if (minutes <= 0 && seconds <= 0) {
        Timeout = true;
        TaskOver();
        return;
    }
    TimeForTaskDone -= engine().time().deltaTime;
}

void ParkRideMoves::TaskOver() {
    if (Fading* fader = GetFading.get()) fader->DoFading(FadingMode::FadeOut, 1, 1);
    if (GameManager* hub = GameManager::Instance(engine())) hub->SetPlayerPosition(PlayerPosAfterDance);
    Timeout = false;
    if (SceneObject* panel = RidePanel.get()) panel->SetActive(false);
    // This, not Timeout, is what keeps OnFrame from calling Timer again, and it also lets
    // StartTricks accept a new ride.
    StartTimer = false;
    if (kh::CameraFocus* focus = CameraFocus.get()) focus->FocusEnd();
    if (SceneObject* timer = TimerObject.get()) timer->SetActive(false);
    // Once the ride is over no indicator waits and no pause brings one back; the father stops his
    // tricks rather than dancing on after the ride.
    pauseLeft_ = 0;
    if (kh::Swipe* swipe = GetSwipe.get()) swipe->SetEnabled(false);
    for (Ref<SceneObject>& indicator : Indicators)
        if (SceneObject* o = indicator.get()) o->SetActive(false);
    SetRideBools(false);
    // Comes last, so a listener finds the ride fully stopped and nothing it starts is undone by
    // the steps above.
    OnComplete.Invoke();
}

}  // namespace kh
