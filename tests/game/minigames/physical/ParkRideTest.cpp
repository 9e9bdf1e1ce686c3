// The park ride: preparation, countdown, right and wrong swipes with their one-second pauses and
// effects, the timer label, and the end on time whatever the player does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "game/activities/UIManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/minigames/physical/ParkRideMoves.h"
#include "game/minigames/physical/ParticleHandler.h"
#include "game/minigames/physical/Swipe.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::kDt;
using story::StoryScene;
using story::StoryWorld;

// The shipped swing wired to the HUD's ride panel, as a level writes it.
const char* const kSwing = R"({"prefab":"Swing","id":"swing","transform":{"position":[0,0,6]},"overrides":[
    {"component":"ParkRideMoves","fields":{
      "RidePanel":"#hud/rideHud/ridePanel","OkayBtn":"#hud/rideHud/okay:Button",
      "Indicators":["#hud/rideHud/right","#hud/rideHud/left","#hud/rideHud/up","#hud/rideHud/down"],
      "TimerObject":"#hud/rideHud/rideTimer"}}]})";

// Start() must succeed before anything else is used, because the pointers are null until then.
// They point at things living in w, and the completion listener captures this, so a Ride must not
// be copied or moved once started.
struct Ride {
    int completions = 0;  // before the world, so the listener never outlives it
    StoryWorld w;
    ParkRideMoves* ride = nullptr;
    kh::Swipe* swipe = nullptr;
    ParticleHandler* particles = nullptr;
    UIManager* hud = nullptr;
    Input* input = nullptr;

    bool Start() {
        if (!w.Start(StoryScene(kSwing))) return false;
        ride = w.Get<ParkRideMoves>("Swing");
        swipe = w.Get<kh::Swipe>("Swing/SwipeInput");
        particles = ParticleHandler::Instance(w.engine());
        hud = UIManager::Instance(w.engine());
        input = &w.engine().Service<Input>();
        if (!ride || !swipe || !particles || !hud) return false;
        ride->OnComplete.AddListener([this] { ++completions; });
        return true;
    }
    SceneObject* Indicator(int i) const { return ride->Indicators[static_cast<size_t>(i)].get(); }
    // Which indicators are on, as "R L U D" letters.
    std::string Shown() const {
        // Letters come in index order, so right and up together give "RU" and the length is the
        // number of indicators on. It reads activeSelf, not activeInHierarchy: an indicator
        // switched on under a hidden panel is still reported, which the check after the ride's end
        // relies on.
        std::string s;
        for (int i = 0; i < 4; ++i)
            if (Indicator(i)->activeSelf()) s += "RLUD"[i];
        return s;
    }
    std::string CountDown() const {
        RichText* t = hud->CountDownTxt.get();
        return t && t->object().activeInHierarchy() ? t->text : "";
    }
    // Prepare, press OK and run through the 6-second countdown to the first indicator.
    void ToTricks() {
        // At 60 frames a second the countdown takes 360 frames; the extra one puts the test past
        // the frame in which it ends.
        ride->PlayerReadyForRide();
        ride->OkayBtn->Press();
        w.Frames(361);
    }
    // A quick finger swipe, one frame down, three moving, the lift. Index as the indicators: 0 right, 1 left, 2 up, 3
    // down.
    void SwipeTo(int direction, float length = 400) {
        const Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const Vec2 from(640, 360), to = from + dirs[direction] * length;
        input->TouchBegin(0, from);
        w.Frames(1);
        // The finger rests for a frame at one third, two thirds and the whole of the way, so the
        // lift happens where the last move ended. With the first touch and the lift the gesture
        // takes 1 + 3 + 1 = 5 frames, and the tests below count on that number.
        for (int i = 1; i <= 3; ++i) {
            input->TouchMove(0, from + (to - from) * (static_cast<float>(i) / 3));
            w.Frames(1);
        }
        input->TouchEnd(0, to);
        w.Frames(1);
    }
    int Lines(const std::string& text) {
        int n = 0;
        // Only whole lines match, so "Right Swipe1" does not count as "Right- Swipe". The log
        // keeps growing during a test, so a caller that repeats an action has to compare the
        // counts before and after it.
        for (const auto& line : w.engine().log().Lines()) n += line.text == text;
        return n;
    }
};

TEST(ParkRide, PreparationShowsTheIntroAndTheCountdownRunsToTheFirstIndicator) {
    Ride r;
    ASSERT_TRUE(r.Start());
    SceneObject* panel = r.ride->RidePanel.get();
    ASSERT_TRUE(panel && panel->children().size() >= 6);
    EXPECT_FALSE(r.swipe->enabled()) << "the scene leaves the detector off";
    r.ride->TimeForTaskDone = 7;
    r.ride->PlayerReadyForRide();
    EXPECT_TRUE(panel->activeSelf());
    for (size_t i = 0; i < panel->children().size(); ++i)
        EXPECT_EQ(panel->children()[i]->activeSelf(), i == 0) << panel->children()[i]->name;
    EXPECT_EQ(r.ride->GivenTime, 7);

    r.ride->TimeForTaskDone = 99;  // the press puts back what preparation copied
    r.ride->OkayBtn->Press();
    EXPECT_EQ(r.ride->TimeForTaskDone, 7);
    r.ride->OkayBtn->Press();  // a second press starts no second countdown

    struct Row {
        float at;  // seconds after the press
        const char* countdown;
        bool swipeOn;
    };
    // The times sit a tenth of a second before or after a change: "Ready !" comes at 1 s, "Set" at
    // 3 s, "Go !" at 5 s, and at 6 s the label goes and the detector comes on.
    const Row rows[] = {{0.9f, "", false},    {1.1f, "Ready !", false}, {2.9f, "Ready !", false},
                        {3.1f, "Set", false}, {5.1f, "Go !", false},    {6.1f, "", true}};
    float now = 0;
    for (const Row& row : rows) {
        // Adding 0.5 rounds to the nearest frame: from 0.9 to 1.1 is 12 frames, but the float
        // division may give slightly less, and a bare cast would then cut it to 11.
        r.w.Frames(static_cast<int>((row.at - now) / kDt + 0.5f));
        now = row.at;
        EXPECT_EQ(r.CountDown(), row.countdown) << "at " << row.at;
        EXPECT_EQ(r.swipe->enabled(), row.swipeOn) << "at " << row.at;
        if (row.at < 6) {
            EXPECT_EQ(r.Shown(), "") << "at " << row.at;
        }
    }
    EXPECT_EQ(r.Shown().size(), 1u) << "one indicator";
    EXPECT_EQ(std::string(1, "RLUD"[r.ride->rand]), r.Shown());
    EXPECT_TRUE(r.ride->TimerObject->activeInHierarchy());
    // The clock starts as the countdown ends, at 6 s. At 6.1 s about 6.9 of the 7 seconds are
    // left, and the label drops the fraction.
    EXPECT_EQ(r.ride->TimerTxt->text, "0:6");
    EXPECT_TRUE(r.ride->StartTimer);
}

TEST(ParkRide, RightSwipeHidesTheIndicatorBurstsAndBringsTheNextAfterASecond) {
    Ride r;
    ASSERT_TRUE(r.Start());
    r.ToTricks();
    ASSERT_TRUE(r.swipe->enabled());
    SceneObject* at = r.ride->ParticlePos.get();
    ASSERT_TRUE(at);
    const size_t childrenBefore = at->children().size();

    const int shown = r.ride->rand;
    r.SwipeTo(shown);
    static const char* const kLines[] = {"Right- Swipe", "Left Swipe", "Up Swipe", "Down Swipe"};
    EXPECT_EQ(r.Lines(kLines[shown]), 1);
    EXPECT_EQ(r.Lines("Right Swipe1"), shown == 0 ? 1 : 0);
    EXPECT_EQ(r.ride->count, 1);
    EXPECT_EQ(r.Shown(), "") << "hidden at once";
    EXPECT_FALSE(r.swipe->enabled());
    ASSERT_EQ(at->children().size(), childrenBefore + 1) << "one effect under ParticlePos";
    SceneObject* effect = at->children().back();
    EXPECT_TRUE(effect->activeInHierarchy());
    const ParticleSystem* fx = effect->GetComponent<ParticleSystem>();
    ASSERT_TRUE(fx);
    EXPECT_GT(fx->particleCount(), 0) << "the burst is out";

    // A swipe in the pause changes nothing.
    r.SwipeTo((shown + 1) % 4);
    // With the detector off the swipe goes unanswered, although it points the wrong way. It still
    // takes its five frames, which the next wait counts in.
    EXPECT_EQ(r.Lines("Wron SWipe ha"), 0);
    r.w.Frames(48);  // the pause is one second from the lift: 5 + 48 frames in
    EXPECT_EQ(r.Shown(), "");
    // The 53 frames so far lie inside the 60 of the pause, and 8 more make 61, just past it, so
    // the two checks hold the pause close to one second.
    r.w.Frames(8);
    EXPECT_EQ(r.Shown().size(), 1u);
    EXPECT_TRUE(r.swipe->enabled());

    // The effect goes back to rest two seconds after it came: 61 frames so far.
    r.w.Frames(55);
    EXPECT_TRUE(effect->activeSelf());
    // 61 + 55 = 116 frames are still under the 120 of two seconds; ten more make 126. By then the
    // copy has left ParticlePos and the pool counts it as returned.
    r.w.Frames(10);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(at->children().size(), childrenBefore);
    EXPECT_EQ(r.particles->pool()->inUse(), 0);
}

TEST(ParkRide, WrongSwipeKeepsTheIndicatorForASecondThenShowsANewOne) {
    Ride r;
    ASSERT_TRUE(r.Start());
    r.ToTricks();
    const int shown = r.ride->rand;
    const std::string letter(1, "RLUD"[shown]);
    r.SwipeTo((shown + 1) % 4);
    EXPECT_EQ(r.Lines("Wron SWipe ha"), 1);
    EXPECT_TRUE(r.ride->Wrong);
    EXPECT_EQ(r.ride->count, 0);
    EXPECT_FALSE(r.swipe->enabled());
    EXPECT_EQ(r.ride->ParticlePos->children().size(), 0u) << "no effect for a wrong move";
    r.w.Frames(55);
    EXPECT_EQ(r.Shown(), letter) << "still the wrong one";
    r.w.Frames(6);
    EXPECT_EQ(r.Shown().size(), 1u);
    EXPECT_TRUE(r.swipe->enabled());

    // Too short and too slow are no answer at all.
    const int now = r.ride->rand;
    r.SwipeTo((now + 1) % 4, 100);  // 100 of 720 pixels: under 15%
    EXPECT_EQ(r.Lines("Wron SWipe ha"), 1);
    // The drag covers 600 pixels, far enough for a swipe, so only its duration can rule it out: 70
    // frames are about 1.17 seconds.
    r.input->TouchBegin(0, {300, 360});
    r.w.Frames(70);  // over the swing's one-second limit
    r.input->TouchEnd(0, {900, 360});
    r.w.Frames(1);
    EXPECT_EQ(r.Lines("Wron SWipe ha"), 1);
    // The drag points right, so if index 0 happens to be shown it would be a correct answer and
    // write no wrong line. The detector still being on settles it, since either answer would have
    // switched it off.
    EXPECT_TRUE(r.swipe->enabled());
}

TEST(ParkRide, SwipeAnswersMatchTheIndicatorIndexAndLogTheirLines) {
    Ride r;
    ASSERT_TRUE(r.Start());
    struct Case {
        SwipeDirection direction;
        int index;
        const char* right;
    };
    const Case cases[] = {{SwipeDirection::Right, 0, "Right- Swipe"},
                          {SwipeDirection::Left, 1, "Left Swipe"},
                          {SwipeDirection::Up, 2, "Up Swipe"},
                          {SwipeDirection::Down, 3, "Down Swipe"}};
    for (const Case& c : cases) {
        for (int shown = 0; shown < 5; ++shown) {  // 4: a fifth indicator no swipe answers
            // Setting rand by hand and calling Report directly needs no countdown and no touches,
            // so all 20 pairs can be tried. No frame runs in between, so a pause begun by one
            // answer cannot end and bring a new indicator halfway through.
            r.ride->rand = shown;
            // Counts are taken before each report because the log and the ride's count carry over.
            // A right swipe while index 2 is shown adds one "Right Swipe1" and one wrong line, but
            // no "Right- Swipe", and count stays as it was.
            const int rights = r.Lines(c.right), wrongs = r.Lines("Wron SWipe ha"), ones = r.Lines("Right Swipe1");
            const int count = r.ride->count;
            r.swipe->Report(c.direction);
            const bool match = shown == c.index;
            EXPECT_EQ(r.Lines(c.right) - rights, match ? 1 : 0) << c.right << " on " << shown;
            EXPECT_EQ(r.Lines("Wron SWipe ha") - wrongs, match ? 0 : 1) << c.right << " on " << shown;
            EXPECT_EQ(r.Lines("Right Swipe1") - ones, c.index == 0 ? 1 : 0) << "written first, match or not";
            EXPECT_EQ(r.ride->count - count, match ? 1 : 0);
        }
    }
}

TEST(ParkRide, TimerLabelCountsWholeMinutesAndSeconds) {
    Ride r;
    ASSERT_TRUE(r.Start());
    struct Case {
        float left;
        const char* label;
        bool ends;
    };
    // The label drops fractions and does not pad the seconds: 75.5 gives 1:15 and 60 gives 1:0.
    // The ride ends once less than a full second is left, so 1.0 goes on while 0.99 ends it with
    // 0:0 showing.
    const Case cases[] = {{10, "0:10", false}, {9.99f, "0:9", false}, {75.5f, "1:15", false},
                          {60, "1:0", false},  {1.0f, "0:1", false},  {0.99f, "0:0", true}};
    for (const Case& c : cases) {
        // StartTiming comes first in each case so that StartTimer is on and its clearing can be
        // seen. Timer() is then called by hand, with no frame run, so the label reflects the time
        // just set.
        r.ride->StartTiming();
        r.ride->TimeForTaskDone = c.left;
        const int before = r.completions;
        r.ride->Timer();
        EXPECT_EQ(r.ride->TimerTxt->text, c.label) << c.left;
        EXPECT_EQ(r.completions - before, c.ends ? 1 : 0) << c.left;
        EXPECT_EQ(r.ride->StartTimer, !c.ends) << c.left;
    }
}

TEST(ParkRide, RideEndsOnTimeWhateverThePlayerDoes) {
    enum class Play { Nothing, Right, Wrong };
    for (Play play : {Play::Nothing, Play::Right, Play::Wrong}) {
        SCOPED_TRACE(static_cast<int>(play));
        Ride r;
        ASSERT_TRUE(r.Start());
        r.ride->PlayerReadyForRide();
        r.ride->OkayBtn->Press();
        r.w.Frames(360);  // the countdown ends in this frame's routine step
        ASSERT_TRUE(r.ride->StartTimer);
        int frames = 0;
        // 900 frames are 15 seconds: a ride that does not end fails the checks below instead of
        // hanging the test.
        while (r.completions == 0 && frames < 900) {
            if (play != Play::Nothing && r.swipe->enabled()) {
                // Two steps on is another direction for every index: 0 pairs with 2, and 1 with 3.
                // An end that falls early in SwipeTo's five frames is noticed up to four frames
                // late, about 0.07 s, which the tolerance of 0.1 below allows for.
                r.SwipeTo(play == Play::Right ? r.ride->rand : (r.ride->rand + 2) % 4);
                frames += 5;
            } else {
                r.w.Frames(1);
                ++frames;
            }
        }
        // Ten seconds on the clock end on the first frame with under one left: nine seconds in.
        EXPECT_NEAR(frames * kDt, 9.0f, 0.1f);
        EXPECT_EQ(r.completions, 1);
        if (play == Play::Right) {
            // An answer and its pause take a little over a second, so nine seconds have room for
            // about eight; three is a loose lower bound.
            EXPECT_GE(r.ride->count, 3);
        }
        if (play == Play::Wrong) {
            EXPECT_TRUE(r.ride->Wrong);
        }
        // After the end: panel, timer and indicators gone, no detector, the father off the ride.
        EXPECT_FALSE(r.ride->RidePanel->activeSelf());
        EXPECT_FALSE(r.ride->TimerObject->activeSelf());
        EXPECT_FALSE(r.swipe->enabled());
        // Two seconds outlast a one-second pause that was still running when the ride ended.
        r.w.Frames(120);
        EXPECT_EQ(r.Shown(), "") << "no pause brings an indicator back";
        SceneObject* father = r.w.Obj("Father");
        EXPECT_NEAR(glm::length(father->transform().position() - r.ride->PlayerPosAfterDance->transform().position()),
                    0.0f, 1e-4f);
        EXPECT_EQ(r.completions, 1);
    }
}

TEST(ParkRide, ParticleHandlerLendsPooledCopiesAndSkipsMissingTargets) {
    Ride r;
    ASSERT_TRUE(r.Start());
    SceneObject* target = r.w.Obj("Spawn");
    ASSERT_TRUE(target);
    const int resting = r.particles->pool()->resting();
    EXPECT_GT(resting, 0) << "copies made at start";
    for (int burst = 0; burst < 3; ++burst) {
        r.particles->SwipeCorrect(Ref<SceneObject>(target));
        r.particles->WrongMove(Ref<SceneObject>(target));
        r.particles->OnBuyParticle(Ref<SceneObject>(target));
        EXPECT_EQ(target->children().size(), 3u);
        r.w.Frames(125);
        EXPECT_EQ(target->children().size(), 0u) << "back to rest after two seconds";
    }
    EXPECT_EQ(r.particles->pool()->resting(), resting) << "the same copies each time, no new ones";

    const size_t lines = r.w.engine().log().Lines().size();
    r.particles->SwipeCorrect(Ref<SceneObject>());
    EXPECT_GT(r.w.engine().log().Lines().size(), lines) << "a missing target is logged";
    EXPECT_EQ(r.particles->pool()->inUse(), 0);

    // A target destroyed while its effect plays takes the copy with it; the pool carries on.
    r.particles->SwipeCorrect(Ref<SceneObject>(target));
    r.w.engine().Destroy(target);
    r.w.Frames(130);
    // 130 frames pass the two seconds after which a copy goes back, so the return of one that was
    // destroyed is covered too. The next call then shows that lending still works.
    EXPECT_EQ(r.particles->pool()->inUse(), 0);
    r.particles->SwipeCorrect(r.ride->ParticlePos);
    EXPECT_EQ(r.particles->pool()->inUse(), 1);

    // Switched off, the handler takes its effects back from the scene.
    r.particles->object().SetActive(false);
    // No frame runs before this check: the copy lent just above has to come back within SetActive
    // itself.
    EXPECT_EQ(r.particles->pool()->inUse(), 0);
    EXPECT_EQ(r.ride->ParticlePos->children().size(), 0u);
}

TEST(ParkRide, FatherDoesEachTrickInTurnWhileStartIsSetAndStopsWhenItClears) {
    UseGameTypes();
    Engine::Options o;
    o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
    Engine engine(o);
    SceneObject* father = engine.CreateObject("Father");
    // Every limb the father's controller poses, so that loading it warns of none.
    for (const char* limb : {"Model", "Hips", "Spine", "LeftLeg", "RightLeg", "LeftShin", "RightShin", "LeftArm",
                             "RightArm", "LeftForearm", "RightForearm", "LeftHand", "RightHand", "Head"})
        engine.CreateObject(limb, father);
    auto* a = father->AddComponent<Animator>();
    a->controller = "Father";
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine.Frame(kDt);
    };
    run(0.2f);
    ASSERT_EQ(a->CurrentStateName(0), "Idle");
    a->SetBool("Start", true);
    std::vector<std::string> seen;
    // Eight seconds of frames. A name is added only when it differs from the last one, so a state
    // that lasts many frames appears once. Idle comes first because the state has not changed yet
    // in the first frame after Start is set.
    for (int i = 0; i < 60 * 8; ++i) {
        engine.Frame(kDt);
        const std::string now(a->CurrentStateName(0));
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    const std::vector<std::string> cycle = {"Idle",      "RideSwing", "TrickArmsUp", "TrickKick",
                                            "TrickWave", "TrickLean", "RideSwing"};
    // An ASSERT, because with fewer names the iterator range in the next line would run past the
    // end. Only the beginning is compared, so what follows the second RideSwing is left open.
    ASSERT_GE(seen.size(), cycle.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<long>(cycle.size())), cycle);
    EXPECT_NEAR(glm::length(father->transform().position()), 0, 1e-5f) << "the tricks stay on the seat";
    a->SetBool("Start", false);
    run(0.5f);
    EXPECT_EQ(a->CurrentStateName(0), "Idle");
    // The message is evaluated only when the check fails, and then there is at least one line, so
    // front() is not called on an empty log.
    EXPECT_EQ(engine.log().Lines().size(), 0u) << engine.log().Lines().front().text;
}

}  // namespace
}  // namespace kh
