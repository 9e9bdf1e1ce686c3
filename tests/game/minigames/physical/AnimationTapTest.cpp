// Tap-to-progress chores: when the bar fills (at several tap rates and frame rates), the held animation,
// the HUD and father at the start and after the end, and taps or starts that come at the wrong time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/activities/UIManager.h"
#include "game/minigames/physical/AnimationTap.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryWorld;

// The base story scene with a HumanoidBehavior on the father (a chore needs one), the camera rig, a
// fader, a focus for the chores, a spot to stand at, and the chores `Brush` and `Eat` with `fields`.
std::string ChoreScene(const std::string& brushFields, const std::string& eatFields) {
    std::string base = story::BaseObjects();
    const std::string input = R"({"type":"ControllerInputManager"}])";
    base.replace(base.find(input), input.size(), R"({"type":"ControllerInputManager"},{"type":"HumanoidBehavior"}])");
    auto chore = [](const std::string& name, const std::string& state, const std::string& fields) {
        return R"({"id":")" + name + R"(","name":")" + name + R"(","components":[{"type":"AnimationTap","fields":{
            "ActionToPerform":")" +
               state + R"(","cameraFocus":"#focus:CameraFocus")" + (fields.empty() ? "" : "," + fields) + "}}]}";
    };
    return "{\"objects\":[" + base + R"(,
      {"id":"cam","name":"MainCamera","components":[{"type":"Camera"},{"type":"CameraBrain"}]},
      {"id":"orbit","name":"Orbit","components":[{"type":"OrbitCamera","fields":{"priority":10}}]},
      {"id":"rig","name":"CameraRig","components":[{"type":"CameraManager","fields":{
        "CameraBrain":"#cam:CameraBrain","MainCamera":"#orbit:OrbitCamera"}}]},
      {"id":"overlay","name":"Overlay","components":[{"type":"CanvasGroup","fields":{"alpha":0}}]},
      {"name":"Fader","components":[{"type":"Fading","fields":{"Fader":"#overlay:CanvasGroup"}}]},
      {"id":"focus","name":"ChoreFocus","components":[{"type":"CameraFocus","fields":{
        "VirtualCameraFocus":"#focusCam:VirtualCamera","EndManually":true,"DisableAtEnd":false}}],
       "children":[{"id":"focusCam","name":"Cam","components":[{"type":"VirtualCamera"}]}]},
      {"id":"sink","name":"Sink","transform":{"position":[3,0,-2],"rotation":[0,180,0]}},)" +
           chore("Brush", "Wave", brushFields) + "," + chore("Eat", "Sit", eatFields) + "]}";
}

struct ChoreRig {
    int brushDone = 0, eatDone = 0;  // before the world, so the listeners never outlive them
    StoryWorld w;
    AnimationTap* brush = nullptr;
    AnimationTap* eat = nullptr;
    UIManager* hud = nullptr;
    Animator* body = nullptr;
    float dt = story::kDt;

    bool Start(const std::string& brushFields = "", const std::string& eatFields = "") {
        if (!w.Start(ChoreScene(brushFields, eatFields))) return false;
        brush = w.Get<AnimationTap>("Brush");
        eat = w.Get<AnimationTap>("Eat");
        hud = UIManager::Instance(w.engine());
        body = w.Get<Animator>("Father");
        if (!brush || !eat || !hud || !body || !hud->TapButton || !hud->ProgressSlider) {
            ADD_FAILURE() << "the chore scene is missing a piece";
            return false;
        }
        brush->OnComplete.AddListener([this] { ++brushDone; });
        eat->OnComplete.AddListener([this] { ++eatDone; });
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.engine().Frame(dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / dt))); }
    Slider& bar() { return *hud->ProgressSlider; }
    Button& tap() { return *hud->TapButton; }
};

// Taps at `interval` seconds, from the first frame after the start, until the chore ends or
// `maxTaps` have been made. Records the frame times of the taps and of the completion.
struct TapCase {
    const char* name;
    float fps;
    float interval;
    float progressValue;
    int maxTaps;
};

// The earliest the bar can be full: it moves at one unit a second and cannot pass its target, so it
// is full no sooner than each needed tap plus the way left from the target before that tap.
double EarliestFull(const std::vector<double>& taps, float value) {
    double t = 0;
    for (size_t k = 0; k < taps.size(); ++k) {
        const double before = std::min(1.0, static_cast<double>(k) * value);
        t = std::max(t, taps[k] + (1.0 - before));
        if ((k + 1) * value >= 1.0 - 1e-6) break;
    }
    return t;
}

class TapRates : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapRates, TheChoreEndsWhenTheBarIsFullAndNotBefore) {
    const TapCase c = GetParam();
    ChoreRig r;
    ASSERT_TRUE(r.Start(R"("ProgressValue":)" + std::to_string(c.progressValue)));
    r.dt = 1.0f / c.fps;
    r.brush->StartTask();
    r.Frames(1);

    std::vector<double> taps;
    double now = 0, nextTap = 0, doneAt = -1;
    float lastValue = r.bar().value;
    const int needed = static_cast<int>(std::ceil(1.0f / c.progressValue - 1e-4f));
    while (now < 30 && doneAt < 0) {
        if (now >= nextTap - 1e-6 && static_cast<int>(taps.size()) < c.maxTaps) {
            r.tap().Press();
            taps.push_back(now);
            nextTap += c.interval;
        }
        r.Frames(1);
        now += r.dt;
        const float value = r.bar().value;
        // The bar slides: never more than a frame's worth, never past the target, never back.
        EXPECT_LE(value - lastValue, r.dt * 1.0001f) << "at " << now;
        EXPECT_GE(value, lastValue) << "at " << now;
        EXPECT_LE(value, r.brush->progress + 1e-5f) << "at " << now;
        lastValue = value;
        if (r.brushDone > 0) doneAt = now;
    }
    if (c.maxTaps < needed) {
        // Too few taps: the bar stops at their sum and the chore keeps running.
        EXPECT_EQ(r.brushDone, 0);
        EXPECT_NEAR(r.bar().value, c.maxTaps * c.progressValue, 1e-4);
        EXPECT_TRUE(r.brush->running());
        return;
    }
    ASSERT_GE(doneAt, 0) << "the chore never ended";
    ASSERT_GE(static_cast<int>(taps.size()), needed);
    const double earliest = EarliestFull(taps, c.progressValue);
    // The slide starts the frame after a tap and the end routine the frame after the bar is full.
    EXPECT_GE(doneAt, earliest - 1e-4);
    EXPECT_LE(doneAt, earliest + 3 * r.dt + 1e-4);
    r.Seconds(1);
    EXPECT_EQ(r.brushDone, 1);
}

INSTANTIATE_TEST_SUITE_P(
    AnimationTap, TapRates,
    ::testing::Values(TapCase{"Fast60", 60, 0.1f, 0.5f, 99}, TapCase{"Fast30", 30, 0.1f, 0.5f, 99},
                      TapCase{"TwoTaps60", 60, 0.5f, 0.5f, 2}, TapCase{"TwoTaps30", 30, 0.5f, 0.5f, 2},
                      TapCase{"SlowQuarters60", 60, 1.5f, 0.25f, 99}, TapCase{"SlowQuarters30", 30, 1.5f, 0.25f, 99},
                      TapCase{"Thirds30", 30, 0.2f, 0.3f, 99}, TapCase{"OneTapIsNotEnough60", 60, 0.2f, 0.5f, 1},
                      TapCase{"ThreeOfFourQuarters30", 30, 0.3f, 0.25f, 3}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST(AnimationTap, StartPutsTheFatherAtHisSpotWithTheBarTheButtonAndTheCamera) {
    ChoreRig r;
    ASSERT_TRUE(r.Start(R"("PosForAction":"#sink","TaskSprite":"Toothbrush","spriteType":"Brush")"));
    r.tap().object().GetComponent<Image>()->sprite = "Round";
    r.brush->StartTask();

    EXPECT_TRUE(r.bar().object().activeSelf());
    EXPECT_EQ(r.bar().value, 0);
    EXPECT_TRUE(r.tap().object().activeSelf());
    EXPECT_EQ(r.tap().onClick.ListenerCount(), 1u);
    EXPECT_EQ(r.tap().object().GetComponent<Image>()->sprite, r.hud->ActionButtonSprite[2]);
    EXPECT_EQ(r.hud->TaskImage->sprite, "Toothbrush");
    EXPECT_TRUE(r.hud->TaskImage->object().activeSelf());
    SceneObject& father = r.body->object();
    EXPECT_NEAR(glm::distance(father.transform().position(), Vec3(3, 0, -2)), 0, 1e-4);
    EXPECT_TRUE(r.brush->Performing);

    r.Frames(12);
    EXPECT_EQ(r.body->CurrentStateName(0), "Wave");
    EXPECT_TRUE(r.body->GetBool(Animator::StringToHash("Action")));
    EXPECT_TRUE(r.w.Obj("ChoreFocus/Cam")->activeSelf());
    EXPECT_TRUE(r.hud->isFocused());
}

TEST(AnimationTap, ANoneSpriteTypeKeepsTheButtonIcon) {
    ChoreRig r;
    ASSERT_TRUE(r.Start(R"("spriteType":"None")"));
    r.tap().object().GetComponent<Image>()->sprite = "Keyboard";
    r.brush->StartTask();
    EXPECT_EQ(r.tap().object().GetComponent<Image>()->sprite, "Keyboard");
}

TEST(AnimationTap, TheAnimationIsHeldBetweenTapsAndRunsOnAfterEach) {
    ChoreRig r;
    ASSERT_TRUE(r.Start(R"("ProgressValue":0.1)"));
    r.brush->StartTask();
    r.Frames(1);
    EXPECT_FLOAT_EQ(r.body->speed, 1);  // full speed until the first tick
    r.Seconds(0.35f);
    EXPECT_FLOAT_EQ(r.body->speed, AnimationTap::kHeldSpeed);
    EXPECT_GE(r.w.Line("Performing..."), 0);

    // A tap gives full speed back until the next tick of the fixed cadence, no longer.
    r.tap().Press();
    EXPECT_FLOAT_EQ(r.body->speed, 1);
    r.Seconds(0.32f);
    EXPECT_FLOAT_EQ(r.body->speed, AnimationTap::kHeldSpeed);

    // The held speed follows the game's time scale.
    r.w.engine().time().timeScale = 0.5f;
    r.tap().Press();
    r.Seconds(0.62f);
    EXPECT_FLOAT_EQ(r.body->speed, AnimationTap::kHeldSpeed * 0.5f);
}

TEST(AnimationTap, AfterTheEndTheHudAndTheFatherAreBackAsTheyWere) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.brush->StartTask();
    r.Frames(1);
    r.tap().Press();
    r.tap().Press();
    r.Seconds(1.1f);
    ASSERT_EQ(r.brushDone, 1);

    EXPECT_FALSE(r.tap().object().activeSelf());
    EXPECT_EQ(r.tap().onClick.ListenerCount(), 0u);
    EXPECT_FALSE(r.bar().object().activeSelf());
    EXPECT_FALSE(r.hud->TaskImage->object().activeSelf());
    EXPECT_FALSE(r.body->GetBool(Animator::StringToHash("Action")));
    EXPECT_FALSE(r.brush->Performing);
    EXPECT_FALSE(r.w.Obj("ChoreFocus/Cam")->activeSelf());
    r.Seconds(0.2f);
    EXPECT_FLOAT_EQ(r.body->speed, 1);
    r.Seconds(0.5f);
    EXPECT_FLOAT_EQ(r.body->speed, 1);  // the stopped slow-down ticks no more
}

TEST(AnimationTap, TapsBeforeTheStartAndAfterTheEndDoNothing) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.brush->Tap();
    r.tap().Press();  // inactive and unbound
    r.Frames(10);
    EXPECT_EQ(r.brush->progress, 0);
    EXPECT_EQ(r.bar().value, 0);

    r.brush->StartTask();
    r.Frames(1);
    r.tap().Press();
    r.tap().Press();
    r.Seconds(1.05f);
    ASSERT_EQ(r.brushDone, 1);
    const float progress = r.brush->progress;

    // The bar is full and the end is a frame away: a tap now must not count or end it again.
    r.brush->Tap();
    r.brush->CheckTask();
    r.Seconds(1);
    r.brush->Tap();
    r.tap().Press();
    r.Seconds(1);
    EXPECT_EQ(r.brushDone, 1);
    EXPECT_EQ(r.brush->progress, progress);
    EXPECT_FLOAT_EQ(r.body->speed, 1);
}

TEST(AnimationTap, ASecondStartWhileRunningIsRefused) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.brush->StartTask();
    r.Frames(1);
    r.tap().Press();
    r.Seconds(0.3f);
    r.brush->StartTask();
    EXPECT_TRUE(r.w.engine().log().ContainsSubstring("AnimationTap 'Brush': already running"));
    EXPECT_GT(r.bar().value, 0.2f);  // not put back to 0
    EXPECT_EQ(r.tap().onClick.ListenerCount(), 1u);
    r.tap().Press();
    r.Seconds(1);
    EXPECT_EQ(r.brushDone, 1);
}

TEST(AnimationTap, ARepeatedChoreStartsFromAnEmptyTarget) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    for (int run = 0; run < 2; ++run) {
        r.brush->StartTask();
        r.Frames(1);
        for (int i = 0; i < 3; ++i) r.tap().Press();  // 1.5: more than the bar holds
        r.Seconds(1.2f);
        ASSERT_EQ(r.brushDone, run + 1);
        r.Seconds(0.5f);
    }
    // A third run: one tap is half the bar, whatever the earlier runs tapped.
    r.brush->StartTask();
    r.Frames(1);
    r.tap().Press();
    r.Seconds(2);
    EXPECT_EQ(r.brushDone, 2);
    EXPECT_NEAR(r.bar().value, 0.5f, 1e-4);
}

TEST(AnimationTap, AnotherChoreFillingTheSharedBarDoesNotEndAFinishedOne) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.brush->StartTask();
    r.Frames(1);
    r.tap().Press();
    r.tap().Press();
    r.Seconds(1.5f);
    ASSERT_EQ(r.brushDone, 1);

    // The bar was left full: putting it back to 0 reports a change, which must not end the new chore.
    ASSERT_NEAR(r.bar().value, 1, 1e-5);
    r.eat->StartTask();
    r.Frames(1);
    EXPECT_EQ(r.bar().value, 0);
    EXPECT_TRUE(r.eat->running());
    EXPECT_EQ(r.eatDone, 0);
    r.tap().Press();
    r.tap().Press();
    r.Seconds(1.5f);
    EXPECT_EQ(r.eatDone, 1);
    EXPECT_EQ(r.brushDone, 1);
    EXPECT_EQ(r.bar().onValueChanged.ListenerCount(), 0u);
}

TEST(AnimationTap, AChoreSwitchedOffMidwayGivesTheHudBackWithoutCompleting) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.brush->StartTask();
    r.Frames(1);
    r.tap().Press();
    r.Seconds(0.6f);
    r.brush->object().SetActive(false);
    EXPECT_FALSE(r.tap().object().activeSelf());
    EXPECT_EQ(r.tap().onClick.ListenerCount(), 0u);
    EXPECT_FALSE(r.bar().object().activeSelf());
    EXPECT_FALSE(r.body->GetBool(Animator::StringToHash("Action")));
    EXPECT_FLOAT_EQ(r.body->speed, 1);
    r.Seconds(1);
    EXPECT_EQ(r.brushDone, 0);
    EXPECT_FALSE(r.w.Obj("ChoreFocus/Cam")->activeSelf());

    // Back on, it starts again from an empty bar.
    r.brush->object().SetActive(true);
    r.brush->StartTask();
    r.Frames(1);
    r.tap().Press();
    r.tap().Press();
    r.Seconds(1.2f);
    EXPECT_EQ(r.brushDone, 1);
}

TEST(AnimationTap, ABarWithNoRoomEndsAtTheStart) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.bar().maxValue = 0;
    r.brush->StartTask();
    r.Frames(3);
    EXPECT_EQ(r.brushDone, 1);
    EXPECT_FALSE(r.tap().object().activeSelf());
    r.Seconds(0.5f);
    EXPECT_FLOAT_EQ(r.body->speed, 1);
}

TEST(AnimationTap, WithoutTheHudBarTheChoreDoesNotStart) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.hud->ProgressSlider = Ref<Slider>();
    r.brush->StartTask();
    EXPECT_TRUE(r.w.engine().log().ContainsSubstring("AnimationTap 'Brush': the HUD has no ProgressSlider"));
    EXPECT_FALSE(r.brush->running());
    EXPECT_FALSE(r.tap().object().activeSelf());  // no button that could never finish anything
    EXPECT_FALSE(r.brush->Performing);
}

TEST(AnimationTap, MissingContentIsNamedInTheLog) {
    ChoreRig r;
    ASSERT_TRUE(r.Start());
    r.brush->cameraFocus = Ref<CameraFocus>();
    r.w.engine().DestroyImmediate(r.w.Get<HumanoidBehavior>("Father"));
    r.brush->StartTask();
    const Log& log = r.w.engine().log();
    EXPECT_TRUE(log.ContainsSubstring("AnimationTap 'Brush': no cameraFocus set"));
    EXPECT_TRUE(log.ContainsSubstring("AnimationTap 'Brush': the player has no HumanoidBehavior"));
    // The chore still runs on what it has.
    r.Frames(1);
    r.tap().Press();
    r.tap().Press();
    r.Seconds(1.2f);
    EXPECT_EQ(r.brushDone, 1);
}

}  // namespace
}  // namespace kh
