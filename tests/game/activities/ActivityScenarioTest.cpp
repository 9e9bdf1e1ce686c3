// A whole activity played headless with input scripts: two task zones, the second needing the
// first, the finish button, the reward panel and the saved coins, and impatient taps on both buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/activities/Activity.h"
#include "game/activities/Task.h"
#include "game/activities/UIManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameTypes.h"
#include "game/core/SaveLoadData.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

constexpr float kDt = 1.0f / 60;

class ActivityScenario : public ::testing::Test {
protected:
    ActivityScenario()
        : engine([this] {
              UseGameTypes();
              Engine::Options o;
              o.dataFolder = data.path();
              o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
              return o;
          }()) {}

    // Loads the activity scene and the input script `tests/scenarios/activity/<script>`.
    void Play(const char* script) {
        ASSERT_FALSE(data.path().empty());
        std::string error;
        ASSERT_NE(engine.sceneManager().LoadSceneNow("ActivityTest", LoadMode::Single, &error), nullptr) << error;
        ASSERT_TRUE(
            LoadInputScript(engine, std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/activity/" + script, error))
            << error;
        hud = engine.FindObjectOfType<UIManager>();
        ASSERT_NE(hud, nullptr);
    }
    int LineCount(const std::string& text) {
        int n = 0;
        for (const auto& line : engine.log().Lines()) n += line.text == text;
        return n;
    }

    // Runs frames until the script's clock passes `seconds` (frame 0 is 0 s).
    void RunTo(double seconds) {
        while (frame_ * kDt <= seconds + 1e-9) {
            engine.Frame(kDt);
            ++frame_;
        }
    }
    Task* TaskNamed(const char* path) {
        SceneObject* o = engine.FindByPath(path);
        return o ? o->GetComponent<Task>() : nullptr;
    }
    bool Active(const char* path) {
        SceneObject* o = engine.FindByPath(path);
        return o && o->activeInHierarchy();
    }
    int LineIndex(const std::string& text) {
        const auto& lines = engine.log().Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return static_cast<int>(i);
        return -1;
    }

    test::ScratchDir data{"activity"};
    Engine engine;
    UIManager* hud = nullptr;
    int frame_ = 0;
};

TEST_F(ActivityScenario, TwoTasksInOrderThenTheFinishButtonPaysTheReward) {
    ASSERT_NO_FATAL_FAILURE(Play("two_tasks.json"));
    Task* soap = TaskNamed("Level/WashTheCar/Soap");
    Task* rinse = TaskNamed("Level/WashTheCar/Rinse");
    Activity* activity = engine.FindByPath("Level/WashTheCar")->GetComponent<Activity>();
    ASSERT_TRUE(soap && rinse && activity);

    RunTo(0.1);
    EXPECT_TRUE(engine.log().Contains("WashTheCar Activity Start"));
    SceneObject* list = hud->TaskInfoArea.get();
    ASSERT_EQ(list->childCount(), 2);  // one entry a task, in order
    EXPECT_EQ(list->GetChild(0)->GetComponentInChildren<RichText>(true)->text, "Soap the car");
    EXPECT_EQ(list->GetChild(1)->GetComponentInChildren<RichText>(true)->text, "Rinse the car");

    // In the rinse zone first: the button only tells what is missing.
    RunTo(2.9);
    EXPECT_TRUE(Active("HUD/ActionButton"));
    RunTo(3.4);
    EXPECT_TRUE(Active("HUD/Alert"));
    EXPECT_EQ(hud->AlertTxt->text, "Soap the car first");
    EXPECT_FALSE(Active("HUD/ActionButton"));
    EXPECT_FALSE(rinse->TaskDetails.Complete());

    // The soap zone: its action completes the task, ticks its entry and hides the zone.
    RunTo(6.6);
    EXPECT_TRUE(soap->TaskDetails.Complete());
    EXPECT_FALSE(soap->object().activeSelf());
    EXPECT_TRUE(list->GetChild(0)->GetChild(1)->GetChild(0)->activeSelf());
    EXPECT_FALSE(list->GetChild(1)->GetChild(1)->GetChild(0)->activeSelf());
    EXPECT_FALSE(activity->canComplete());

    // Back in the rinse zone, its real action now runs: the activity can complete.
    RunTo(10.1);
    EXPECT_TRUE(rinse->TaskDetails.Complete());
    EXPECT_TRUE(activity->canComplete());
    EXPECT_TRUE(hud->isFocused());
    EXPECT_FALSE(engine.FindByPath("Father")->GetComponent<ControllerInputManager>()->CanControl);
    EXPECT_EQ(hud->TaskPanelBtn->onClick.ListenerCount(), 1u);  // the finish button
    EXPECT_GE(LineIndex("Rinse the car"), 0);

    // Finish pressed at 10.5: the panel and the reward two seconds later.
    RunTo(12.3);
    EXPECT_FALSE(Active("HUD/MissionComplete"));
    EXPECT_EQ(SaveLoadData::LoadData(engine)->m_PlayerData->PlayerCoins, 0);
    RunTo(12.8);
    EXPECT_TRUE(Active("HUD/MissionComplete"));
    EXPECT_EQ(hud->MissionRewardTxt->text, "X100");
    EXPECT_EQ(hud->PlayerCoinsTxt->text, "$100");
    EXPECT_TRUE(Active("HUD/MissionComplete/NextLevel"));
    EXPECT_GT(LineIndex("WashTheCar Activity Completed"), LineIndex("Rinse the car"));
    auto saved = SaveLoadData::LoadData(engine);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_PlayerData->PlayerCoins, 100);
}

TEST_F(ActivityScenario, TheFinishButtonShowsItselfAndCountsOnce) {
    ASSERT_NO_FATAL_FAILURE(Play("impatient_taps.json"));
    Button* finish = hud->TaskPanelBtn.get();
    ASSERT_NE(finish, nullptr);
    RunTo(9.9);
    EXPECT_FALSE(Active("HUD/TaskPanel/TaskPanelButton/FinishLook")) << "a task is still open";
    EXPECT_FALSE(Active("HUD/Alert"));

    // The last task ticked: the finish face, the alert saying what to do, and the pulse.
    RunTo(10.1);
    EXPECT_TRUE(Active("HUD/TaskPanel/TaskPanelButton/FinishLook"));
    EXPECT_TRUE(Active("HUD/Alert"));
    EXPECT_EQ(hud->AlertTxt->text, hud->FinishMessage);
    std::vector<float> scales;
    for (double t = 10.15; t < 10.45; t += 0.05) {
        RunTo(t);
        scales.push_back(finish->object().transform().localScale().x);
    }
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.02f) << "the button pulses";
    EXPECT_TRUE(finish->IsInteractable());

    // Three taps on finish: the first is taken, the button fades and the alert goes.
    RunTo(10.55);
    EXPECT_FALSE(finish->IsInteractable());
    EXPECT_EQ(finish->onClick.ListenerCount(), 0u);
    EXPECT_FALSE(Active("HUD/Alert"));
    RunTo(13.9);
    EXPECT_TRUE(Active("HUD/MissionComplete"));
    EXPECT_EQ(LineCount("WashTheCar Activity Completed"), 1);

    // Two taps on the double reward: it pays once and is switched off.
    auto saved = SaveLoadData::LoadData(engine);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_PlayerData->PlayerCoins, 100 + 200);
    EXPECT_EQ(hud->MissionRewardTxt->text, "X200");
    EXPECT_EQ(LineCount("Ads: show rewarded video"), 1);
    EXPECT_FALSE(engine.FindByPath("HUD/MissionComplete/DoubleReward")->GetComponent<Button>()->IsInteractable());
}

}  // namespace
}  // namespace kh
