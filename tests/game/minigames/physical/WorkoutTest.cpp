// Exercise zones and tap workouts on a small gym: the countdown, the timer, reps counted from the
// animation's events, the win, the failed day on time, and the task completed a second after the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/Task.h"
#include "game/activities/UIManager.h"
#include "game/minigames/physical/ExerciseDetail.h"
#include "game/minigames/physical/RepHandler.h"
#include "game/minigames/physical/TapWorkOut.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// The father's body for these tests: a 1 s push-up whose rep event sits at 0.95 s.
constexpr const char* kGymBody = R"({"parameters":[{"name":"Action","type":"bool","default":false}],
  "layers":[{"name":"Base","defaultState":"Idle","states":[
    {"name":"Idle","length":1,"loop":true},
    {"name":"PushUps","length":1,"loop":true,"events":[{"time":0.95,"call":"Rep"}]}],
  "transitions":[{"from":"PushUps","to":"Idle","duration":0.2,"conditions":[{"param":"Action","mode":"IfNot"}]}]}]})";

// A workout's stance on the mat, and where the father goes after.
constexpr const char* kStance =
    R"("ActionToPerform":"PushUps","PlayerPosForExercise":"#mat","PlayerPosAfterExercise":"#finishSpot",)";

// Level 0 with one exercise zone at x 10 (a `type` script with `fields`): its mat inside the box,
// its focus camera with a shaker.
std::string GymScene(const std::string& fields, const std::string& type = "TapWorkOut") {
    // The text in fields goes between a comma and a closing brace, so it needs at least one field
    // and no comma at its end; kStance ends in a comma and needs another field after it. The box
    // is 3 wide around x 10, from 8.5 to 11.5, so the mat at 10.5 keeps the father in the zone.
    return StoryScene(
        R"({"id":"level","name":"Level","components":[{"type":"ActivityManager","fields":{"Activity":[{"Index":0,"Activity":"#gym"}]}}],
        "children":[{"id":"gym","name":"Gym","components":[{"type":"Activity","fields":{"Tasks":["#zone"]}}],
        "children":[{"id":"zone","name":"Zone","transform":{"position":[10,0,0]},"components":[
          {"type":"BoxCollider","fields":{"isTrigger":true,"size":[3,2,3]}},
          {"type":")" +
        type + R"(","fields":{"TaskDetails":{"TaskName":"Push-ups"},)" + fields + R"(}},
          {"type":"CameraFocus","fields":{"VirtualCameraFocus":"#zoneCam:VirtualCamera","DisableAtEnd":false}}],
         "children":[{"id":"zoneCam","name":"Cam","components":[{"type":"VirtualCamera"},{"type":"CameraShaker"}]},
                     {"id":"mat","name":"Mat","transform":{"position":[0.5,0,0]}},
                     {"name":"Marker","components":[{"type":"ParticleSystem"}]}]}]}]})");
}

// Begin or BeginZone builds the gym and taps the action button; RunTo then plays on to a time
// counted from that tap. Only RunTo moves clock. Frames run through w.Frames are not in it, so
// mixing the two shifts every later time.
class Workout : public ::testing::Test {
public:  // the rate table drives it from outside
    StoryWorld w;
    UIManager* hud = nullptr;
    ExerciseDetail* exercise = nullptr;
    TapWorkOut* zone = nullptr;
    Animator* body = nullptr;
    double clock = 0;  // seconds since the action button was tapped

    // The stance goes in front of the given fields, so they must not be empty. Tests of other zone
    // types call BeginZone directly, and zone then stays null.
    void Begin(const std::string& workoutFields, float dt = story::kDt) {
        BeginZone(kStance + workoutFields, "TapWorkOut", dt);
        zone = w.Get<TapWorkOut>("Level/Gym/Zone");
        ASSERT_NE(zone, nullptr);
    }
    // The body is written before the world starts, so that it is there when the scene loads. The
    // father enters the box only after Init and a few frames, and three more let the trigger
    // notice him. All this runs at the default step; dt counts only from the tap on, so the set-up
    // is the same for every frame rate.
    void BeginZone(const std::string& fields, const std::string& type, float dt = story::kDt) {
        w.Write("animators/Body.json", kGymBody);
        ASSERT_TRUE(w.Start(GymScene(fields, type)));
        w.Obj("Father")->AddComponent<RepHandler>();
        w.Get<ActivityManager>("Level")->Init();
        w.Frames(3);
        hud = UIManager::Instance(w.engine());
        exercise = w.Get<ExerciseDetail>("Level/Gym/Zone");
        body = w.Get<Animator>("Father");
        ASSERT_TRUE(hud && exercise && body);
        w.Obj("Father")->transform().SetPosition({10, 0, 0});
        w.Frames(3);
        ASSERT_TRUE(hud->ActionButton->object().activeSelf()) << "standing in the zone shows the action button";
        hud->ActionButton->Press();
        dt_ = dt;
    }
    // Runs frames until `seconds` after the tap, pressing the tap button every `tapEvery` seconds
    // once it is shown (0: never).
    void RunTo(double seconds, double tapEvery = 0) {
        // Sums of frame steps are not exact, so a clock within a billionth of the target counts as
        // there and no extra frame runs.
        while (clock + 1e-9 < seconds) {
            // At most one press comes before each frame. nextTap_ starts at 0 and moves on by
            // tapEvery even when the button is hidden and the press is left out.
            if (tapEvery > 0 && clock + 1e-9 >= nextTap_) {
                if (Button* tap = hud->TapButton1.get(); tap->object().activeInHierarchy()) tap->Press();
                nextTap_ += tapEvery;
            }
            w.engine().Frame(dt_);
            clock += dt_;
        }
    }
    // A hidden label may still hold an old text, so hiding gets an answer of its own and cannot be
    // mistaken for a number on screen or for an empty label.
    std::string Text(const Ref<RichText>& label) const {
        return label->object().activeInHierarchy() ? label->text : std::string("(hidden)");
    }
    int LineAt(const std::string& text) const { return w.Line(text); }

private:
    float dt_ = story::kDt;
    double nextTap_ = 0;
};

TEST_F(Workout, TheCountdownShowsItsStepsOnTimeAndStartsCounting) {
    Begin(R"("TotalRep":3)");
    EXPECT_FALSE(hud->ActionButton->object().activeSelf()) << "one tap hides the button: one countdown";
    EXPECT_EQ(hud->ActionButton->onClick.ListenerCount(), 0u);
    struct Step {
        double at;
        const char* shows;
        bool counting;
    };
    // The times lie 0.05 s around the changes: "3" comes 3 s after the tap, "2" at 5, "1" at 7,
    // "GO !" at 9, and at 9.5 the label goes and counting starts. RunTo takes times since the tap,
    // so the rows must stay in rising order.
    const Step steps[] = {
        {2.95, "(hidden)", false}, {3.05, "3", false},    {4.95, "3", false},    {5.05, "2", false},
        {7.05, "1", false},        {9.05, "GO !", false}, {9.45, "GO !", false}, {9.55, "(hidden)", true},
    };
    for (const Step& s : steps) {
        RunTo(s.at);
        SCOPED_TRACE(s.at);
        EXPECT_EQ(Text(hud->CountDownTxt), s.shows);
        EXPECT_EQ(zone->StartExercise, s.counting);
    }
    // The stance was taken as the countdown began; the animation is held at 5 % meanwhile.
    EXPECT_NEAR(w.Obj("Father")->transform().position().x, 10.5f, 1e-4f);
    EXPECT_TRUE(body->IsCurrentState(0, "PushUps"));
    EXPECT_TRUE(body->GetBool("Action"));
    // Held at 5 %, the one-second clip plays only about 0.475 s in the 9.5 s of the countdown,
    // well short of its rep event at 0.95.
    EXPECT_EQ(zone->count, 0) << "no rep while the countdown holds the animation";
    EXPECT_TRUE(hud->ExerciseInfoPanel->activeSelf());
    EXPECT_EQ(hud->TotalRepTxt->text, "/3");
    EXPECT_TRUE(hud->TapButton1->object().activeSelf());
    EXPECT_FALSE(hud->TapButton2->object().activeSelf()) << "a single-tap workout hides the second button";
    EXPECT_GE(LineAt("Count0"), 0);
    EXPECT_GE(LineAt("Performing..."), 0);
}

TEST_F(Workout, TappingToTheLastRepWinsAndTheTaskCompletesASecondAfterTheEnd) {
    Begin(R"("TotalRep":3)");
    RunTo(9.6);
    double lastRep = 0;
    // Slices of 0.05 s place lastRep within a few frames of the real rep, which the margins of 0.1
    // s further down absorb. The loop ends when the last rep clears StartExercise; the limit of 30
    // s keeps a workout that never gets there from hanging the test.
    while (zone->StartExercise && clock < 30) {
        const int before = zone->count;
        RunTo(clock + 0.05, 0.2);
        if (zone->count != before) lastRep = clock;
    }
    ASSERT_EQ(zone->count, 3);
    EXPECT_FALSE(hud->TapButton1->object().activeSelf()) << "the last rep hides the tap buttons";
    EXPECT_EQ(Text(hud->RepCountAnimTxt), "3");
    RunTo(lastRep + 1.9);
    EXPECT_EQ(LineAt("FalseTimeout Win"), -1) << "the end waits two seconds after the last rep";
    RunTo(lastRep + 2.1);
    EXPECT_GE(LineAt("FalseTimeout Win"), 0);
    // The count was still 3 after the loop: the last rep stops the counting but keeps the number,
    // and only the end, two seconds later, puts it back to zero.
    EXPECT_EQ(zone->count, 0);
    EXPECT_FLOAT_EQ(body->speed, 1);
    EXPECT_FALSE(body->GetBool("Action"));
    EXPECT_FALSE(hud->ExerciseInfoPanel->activeSelf());
    EXPECT_EQ(Text(hud->RepCountAnimTxt), "(hidden)") << "the big rep number goes with the exercise";
    EXPECT_FLOAT_EQ(zone->TimeRequired, 15) << "the time is back to full after the end";
    EXPECT_NEAR(w.Obj("Father")->transform().position().x, -4, 1e-4f) << "placed at the after-exercise spot";
    // The end comes two seconds after the last rep and the task one second after that, so 2.9 and
    // 3.1 lie either side of the change.
    RunTo(lastRep + 2.9);
    EXPECT_FALSE(zone->TaskDetails.complete);
    RunTo(lastRep + 3.1);
    EXPECT_TRUE(zone->TaskDetails.complete);
    EXPECT_FALSE(w.Obj("Level/Gym/Zone")->activeSelf());
    EXPECT_FALSE(hud->MissionFailedPanel->activeSelf());
}

TEST_F(Workout, RunningOutOfTimeFailsTheDayAndLateTapsCountNothing) {
    Begin(R"("TotalRep":3,"tapType":"DoubleTap")");
    // Counting starts at 9.5. Stopping just before it and then going one frame at a time keeps the
    // first label from being missed.
    RunTo(9.45);
    // The timer counts whole seconds down from 0:15; the label reads 0:0 as the time runs out.
    std::vector<std::string> shown;
    while (!zone->Timeout && clock < 40) {
        RunTo(clock + story::kDt);
        const std::string label = Text(hud->TimerTxt);
        if (label != "(hidden)" && (shown.empty() || shown.back() != label)) shown.push_back(label);
    }
    const double end = clock;
    EXPECT_TRUE(hud->TapButton2->object().activeSelf()) << "a double-tap workout shows both buttons";
    ASSERT_TRUE(zone->Timeout);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "0:15");
    EXPECT_EQ(shown.back(), "0:0");
    // From 15 down to 0 there are 16 labels, and each is recorded only when it changes.
    EXPECT_EQ(shown.size(), 16u);
    // Time is up as soon as less than one of the 15 seconds is left, just when the label turns to
    // 0:0, hence 14 seconds and not 15.
    EXPECT_NEAR(end - 9.5, 14, 0.1) << "the time-out comes about 14 s after counting starts";
    EXPECT_GE(LineAt("TrueTimeout Failed"), 0);
    EXPECT_TRUE(hud->MissionFailedPanel->activeSelf());
    EXPECT_FALSE(hud->ExerciseInfoPanel->activeSelf());
    EXPECT_EQ(zone->count, 0);
    EXPECT_FLOAT_EQ(body->speed, 1);
    EXPECT_FLOAT_EQ(zone->TimeRequired, 15);

    // The tap buttons stay up on a failure; tapping them plays the animation on but counts nothing.
    ASSERT_TRUE(hud->TapButton1->object().activeSelf());
    // 40 presses at 0.05 s each take two seconds, which also passes the one second after which the
    // task completes and the zone goes.
    for (int i = 0; i < 40; ++i) {
        hud->TapButton2->Press();
        RunTo(clock + 0.05);
    }
    EXPECT_EQ(zone->count, 0);
    EXPECT_TRUE(zone->TaskDetails.complete) << "the task still completes a second after the end";
    EXPECT_EQ(Text(hud->TimerTxt), "(hidden)") << "the timer goes with the zone";
}

TEST(WorkoutEnds, WhatEndsAnExerciseDependsOnTheScriptAndTheReps) {
    struct Case {
        const char* name;
        const char* type;
        std::string fields;
        const char* endLine;  // nullptr: never ends
        bool failed;
    };
    const Case cases[] = {
        {"a bare zone never starts its timer, so never times out", "ExerciseDetail", R"("TotalRep":3)", nullptr, false},
        {"a plain workout counts no reps: its time-out fails a day that needs reps", "WorkOut",
         std::string(kStance) + R"("TotalRep":3)", "TrueTimeout Failed", true},
        {"and wins one that needs none", "WorkOut", std::string(kStance) + R"("TotalRep":0)", "TrueTimeout Win", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local class derived from the fixture gives every row its own world and clock. TestBody
        // is pure virtual in the gtest base class, so it needs an empty body before an object can
        // be made.
        struct Run : Workout {
            void TestBody() override {}
        } run;
        run.BeginZone(c.fields, c.type);
        // 9.5 s of countdown, 14 s to the time-out and one more to the completed task make 24.5,
        // so 30 s cover the whole course.
        run.RunTo(30);
        // Unlike the last rep, a time-out leaves StartExercise set, so it is still true here for
        // both WorkOut rows and false only where counting never began.
        EXPECT_EQ(run.exercise->StartExercise, c.endLine != nullptr);
        // All three end lines are checked, so a row also fails when a second, unexpected ending is
        // logged.
        for (const char* line : {"TrueTimeout Failed", "TrueTimeout Win", "FalseTimeout Win"})
            EXPECT_EQ(run.LineAt(line) >= 0, c.endLine && std::string(line) == c.endLine) << line;
        EXPECT_EQ(run.exercise->TaskDetails.complete, c.endLine != nullptr);
        EXPECT_EQ(run.hud->MissionFailedPanel->activeSelf(), c.failed);
        EXPECT_FALSE(run.hud->TapButton1->object().activeSelf()) << "only a tap workout shows the tap buttons";
    }
}

// A zone that needs an earlier task: its button assigner sends the tap to the countdown only once
// that task is done, and shows the alert before.
TEST_F(Workout, AZoneWithARequiredTaskShowsTheAlertUntilThatTaskIsDone) {
    w.Write("animators/Body.json", kGymBody);
    ASSERT_TRUE(w.Start(StoryScene(
        R"({"id":"level","name":"Level","components":[{"type":"ActivityManager","fields":{"Activity":[{"Index":0,"Activity":"#gym"}]}}],
        "children":[{"id":"gym","name":"Gym","components":[{"type":"Activity","fields":{"Tasks":["#first","#zone"]}}],
        "children":[
         {"id":"first","name":"First","transform":{"position":[-20,0,0]},"components":[
          {"type":"BoxCollider","fields":{"isTrigger":true,"size":[1,1,1]}},
          {"type":"Task","fields":{"TaskDetails":{"TaskName":"Warm up"}}}]},
         {"id":"zone","name":"Zone","transform":{"position":[10,0,0]},"components":[
          {"type":"BoxCollider","fields":{"isTrigger":true,"size":[3,2,3]}},
          {"type":"TapWorkOut","fields":{"RequiredTaskDetail":"Warm up first",
            "TaskDetails":{"TaskName":"Push-ups","RequiredTask":"#first"},)" +
        std::string(kStance) + R"("TotalRep":3}},
          {"type":"ButtonEventsAssign","fields":{"OnButtonClick":[{"target":"#zone:TapWorkOut","call":"StartCountDown"}]}},
          {"type":"CameraFocus","fields":{"VirtualCameraFocus":"#zoneCam:VirtualCamera","DisableAtEnd":false}}],
         "children":[{"id":"zoneCam","name":"Cam","components":[{"type":"VirtualCamera"},{"type":"CameraShaker"}]},
                     {"id":"mat","name":"Mat","transform":{"position":[0.5,0,0]}}]}]}]})")));
    w.Obj("Father")->AddComponent<RepHandler>();
    w.Get<ActivityManager>("Level")->Init();
    w.Frames(3);
    hud = UIManager::Instance(w.engine());
    zone = w.Get<TapWorkOut>("Level/Gym/Zone");
    ASSERT_TRUE(hud && zone);
    auto enterAndTap = [&] {
        // He steps out to x -10 first, because the zone reacts to an entry: on the second call he
        // is already standing at 10, and setting the same place again would be no new one.
        w.Obj("Father")->transform().SetPosition({-10, 0, 0});
        w.Frames(3);
        w.Obj("Father")->transform().SetPosition({10, 0, 0});
        w.Frames(3);
        ASSERT_TRUE(hud->ActionButton->object().activeSelf());
        hud->ActionButton->Press();
        EXPECT_FALSE(hud->ActionButton->object().activeSelf()) << "one tap, one answer";
    };

    enterAndTap();
    EXPECT_TRUE(hud->AlertPanel->activeSelf());
    EXPECT_EQ(hud->AlertTxt->text, "Warm up first");
    // 240 frames are four seconds, past the three after which a running countdown would show its
    // "3".
    w.Frames(240);
    EXPECT_FALSE(zone->Performing) << "no stance while the warm-up is open";
    EXPECT_FALSE(hud->CountDownTxt->object().activeSelf());

    // Hidden by hand, so that the check after the second tap shows whether that tap raised the
    // alert again.
    hud->AlertPanel->SetActive(false);
    w.Get<Task>("Level/Gym/First")->TaskComplete();
    enterAndTap();
    EXPECT_FALSE(hud->AlertPanel->activeSelf());
    EXPECT_TRUE(zone->Performing) << "the countdown has begun with the stance";
    // 190 frames are about 3.17 s, just past the first number of the countdown.
    w.Frames(190);
    EXPECT_EQ(Text(hud->CountDownTxt), "3");
}

TEST_F(Workout, LeavingTheZoneBeforeTappingHidesTheButtonAndShowsTheMarkerAgain) {
    w.Write("animators/Body.json", kGymBody);
    // Begin would tap the action button, and here the father has to leave without tapping, so the
    // scene is set up by hand.
    ASSERT_TRUE(w.Start(GymScene(std::string(kStance) + R"("TotalRep":3)")));
    w.Get<ActivityManager>("Level")->Init();
    w.Frames(3);
    hud = UIManager::Instance(w.engine());
    SceneObject* marker = w.Obj("Level/Gym/Zone/Marker");
    ASSERT_TRUE(hud && marker);
    w.Obj("Father")->transform().SetPosition({10, 0, 0});
    w.Frames(3);
    EXPECT_TRUE(hud->ActionButton->object().activeSelf());
    EXPECT_FALSE(marker->activeSelf());
    w.Obj("Father")->transform().SetPosition({-10, 0, 0});
    w.Frames(3);
    EXPECT_FALSE(hud->ActionButton->object().activeSelf());
    // With the listener gone as well, a later press of the shared button cannot start this zone's
    // countdown from outside.
    EXPECT_EQ(hud->ActionButton->onClick.ListenerCount(), 0u);
    EXPECT_TRUE(marker->activeSelf());
}

TEST(WorkoutRates, EachRepEventCountsOnceAtSlowAndFastTappingAndAt30And60Fps) {
    struct Case {
        const char* name;
        float dt;
        double tapEvery;
    };
    // A frame at 30 fps covers twice as much of the clip as one at 60, and faster taps change how
    // it plays, so the rows vary how far the animation moves between two looks at its events.
    const Case cases[] = {
        {"slow taps at 60 fps", 1.0f / 60, 0.6},
        {"slow taps at 30 fps", 1.0f / 30, 0.6},
        {"fast taps at 60 fps", 1.0f / 60, 0.1},
        {"fast taps at 30 fps", 1.0f / 30, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Run : Workout {
            void TestBody() override {}
        } run;
        // Neither end may come during the run: 1000 reps are out of reach, and 60 seconds outlast
        // the 15.5 from the start of counting to 25 s.
        run.Begin(R"("TotalRep":1000,"TimeRequired":60)", c.dt);
        run.RunTo(9.6);
        const int atStart = run.zone->count;
        run.RunTo(25, c.tapEvery);
        // The clip's normalised time says how often its 0.95 point was crossed since the stance.
        const double played = run.body->GetCurrentStateNormalizedTime(0);
        // The clip loops, so the event is passed at 0.95, 1.95, 2.95 and so on. A normalised time
        // of 2.3 gives floor(1.35) + 1 = 2, for 0.95 and 1.95; below 0.95 nothing has been passed
        // yet.
        const int crossed = played < 0.95 ? 0 : static_cast<int>(std::floor(played - 0.95)) + 1;
        EXPECT_EQ(atStart, 0);
        EXPECT_EQ(run.zone->count, crossed) << "normalised time " << played;
        // Guards against an empty success: if the animation hardly moved, both numbers would agree
        // at zero.
        EXPECT_GT(run.zone->count, 3);
        EXPECT_EQ(run.hud->RepCountAnimTxt->text, std::to_string(run.zone->count));
    }
}

}  // namespace
}  // namespace kh
