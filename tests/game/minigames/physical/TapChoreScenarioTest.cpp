// A tap chore played headless on its fixture scene: the zone's button starts the brushing, scripted taps
// fill the bar, the task completes once, and taps before the start and after the end change nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/input/InputScript.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/activities/Task.h"
#include "game/activities/UIManager.h"
#include "game/minigames/physical/AnimationTap.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

const std::string kFolder = std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/tap/";

class TapChoreScenario : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.Start(story::ReadAll(kFolder + "TapChore.json")));
        std::string error;
        ASSERT_TRUE(LoadInputScript(w.engine(), kFolder + "brush_teeth.json", error)) << error;
        chore = w.Get<AnimationTap>("BrushTeeth");
        hud = UIManager::Instance(w.engine());
        father = w.Get<Animator>("Father");
        ASSERT_TRUE(chore && hud && father);
    }
    // Runs frames until the script's clock passes `seconds`.
    void RunTo(double seconds) {
        while (frame_ * story::kDt <= seconds + 1e-9) {
            w.engine().Frame(story::kDt);
            ++frame_;
        }
    }

    story::StoryWorld w;
    AnimationTap* chore = nullptr;
    UIManager* hud = nullptr;
    Animator* father = nullptr;
    int frame_ = 0;
};

TEST_F(TapChoreScenario, ScriptedTapsBrushTheTeethAndCompleteTheTaskOnce) {
    RunTo(0.9);
    EXPECT_EQ(chore->progress, 0);  // the early tap found no button
    EXPECT_TRUE(hud->ActionButton->object().activeSelf());
    EXPECT_EQ(hud->ActionButton->object().GetComponent<Image>()->sprite, hud->ActionButtonSprite[2]);

    RunTo(1.4);
    EXPECT_TRUE(chore->running());
    EXPECT_TRUE(hud->ProgressSlider->object().activeInHierarchy());
    EXPECT_TRUE(hud->TapButton->object().activeInHierarchy());
    EXPECT_EQ(hud->TaskImage->sprite, "Toothbrush");
    EXPECT_EQ(father->CurrentStateName(0), "Brushing");
    EXPECT_TRUE(father->GetBool("Action"));
    EXPECT_FLOAT_EQ(father->speed, AnimationTap::kHeldSpeed);
    EXPECT_TRUE(w.Obj("BrushFocus/Cam")->activeSelf());

    RunTo(2.3);
    EXPECT_GT(hud->ProgressSlider->value, 0.7f);
    EXPECT_LT(hud->ProgressSlider->value, 0.9f);  // one unit a second from the first tap
    EXPECT_FALSE(w.Get<Task>("Level/Morning/BrushZone")->TaskDetails.Complete());

    RunTo(2.7);
    EXPECT_TRUE(w.Get<Task>("Level/Morning/BrushZone")->TaskDetails.Complete());
    EXPECT_FALSE(chore->running());
    const float progress = chore->progress;

    RunTo(4.5);
    const Log& log = w.engine().log();
    EXPECT_EQ(log.Count("Brush your teeth"), 1u);  // the task's analytics line: OnComplete ran once
    EXPECT_EQ(chore->progress, progress);          // the late taps found no button
    EXPECT_FALSE(hud->TapButton->object().activeSelf());
    EXPECT_EQ(hud->TapButton->onClick.ListenerCount(), 0u);
    EXPECT_FALSE(hud->ProgressSlider->object().activeSelf());
    EXPECT_FALSE(father->GetBool("Action"));
    EXPECT_FLOAT_EQ(father->speed, 1);
    EXPECT_EQ(father->CurrentStateName(0), "Idle");
    EXPECT_FALSE(w.Obj("BrushFocus/Cam")->activeSelf());
    // Placed at the sink for the chore, and still there.
    EXPECT_TRUE(log.Contains("probe Father active=true position=(0.000, 0.000, 1.400)"));
}

}  // namespace
}  // namespace kh
