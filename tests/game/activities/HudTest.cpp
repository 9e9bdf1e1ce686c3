// The HUD: rewards and their saving, the loading display, counters, the controls' fade, level loads (and those
// that fail) and the control groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Confetti.h"
#include "engine/ui/CountUp.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/UIManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/SaveLoadData.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// Level 0's one activity "Chores" paying `cash`.
std::string ChoresScene(int cash) {
    // The scene text is cut in two around the number, so `cash` lands in the activity's Cash
    // field. The manager points at the activity by its id, "#chores", so the two must stay the
    // same. Tests that pay a reward pass MissionComplete the same amount they gave here.
    return StoryScene(
        R"({"id":"level","name":"Level","components":[{"type":"ActivityManager","fields":{"Activity":[{"Index":0,"Activity":"#chores"}]}}],)"
        R"("children":[{"id":"chores","name":"Chores","components":[{"type":"Activity","fields":{"InitTasks":false,"Cash":)" +
        std::to_string(cash) + "}}]}]}");
}

// Reads the coins back through a fresh load rather than from the record in memory, so a reward
// that was added but not saved shows up. The -1 for no save at all keeps that case apart from a
// saved balance of 0.
int SavedCoins(Engine& e) {
    auto saved = SaveLoadData::LoadData(e);
    return saved ? saved->m_PlayerData->PlayerCoins : -1;
}

// MissionComplete pays the reward once and DoubleReward then pays twice the reward on top, so a
// doubled mission is worth three times its cash.
TEST(Hud, MissionCompleteAndTheDoubleRewardPayAndSave) {
    struct Case {
        const char* name;
        int cash;
        bool lastLevel;
        int balance;  // before
    };
    // Second case traced: 25 coins saved, MissionComplete adds 40 for 65, DoubleReward adds 80 for
    // 145, which is 25 + 3 * 40. The label goes from X40 to X80.
    const Case cases[] = {
        {"a hundred, more levels to come", 100, false, 0},
        {"forty on the last level, with coins already saved", 40, true, 25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(ChoresScene(k.cash)));
        // Init gives the manager its current activity. Without it DoubleReward has nothing to
        // double and pays nothing.
        w.Get<ActivityManager>("Level")->Init();
        UIManager* hud = UIManager::Instance(w.engine());
        hud->SetCoins(k.balance);
        // SetCoins saves by itself, so the sums below start from a balance that is already stored.
        ASSERT_EQ(SavedCoins(w.engine()), k.balance);

        hud->MissionComplete(k.cash, k.lastLevel);
        EXPECT_TRUE(w.Obj("HUD/MissionComplete")->activeSelf());
        EXPECT_EQ(hud->MissionRewardTxt->text, "X" + std::to_string(k.cash));
        EXPECT_EQ(SavedCoins(w.engine()), k.balance + k.cash);
        EXPECT_EQ(hud->PlayerCoinsTxt->text, "$" + std::to_string(k.balance + k.cash));
        // On the last level there is nothing to go on to, so the next-level button is off.
        EXPECT_EQ(hud->NextLevel->object().activeSelf(), !k.lastLevel);
        EXPECT_TRUE(hud->isFocused());

        hud->DoubleReward();
        EXPECT_EQ(hud->MissionRewardTxt->text, "X" + std::to_string(2 * k.cash));
        EXPECT_EQ(SavedCoins(w.engine()), k.balance + 3 * k.cash);
        // The record in memory and the stored copy must agree after the payment, or the next save
        // would undo one of them.
        EXPECT_EQ(w.Data().m_PlayerData->PlayerCoins, k.balance + 3 * k.cash);
        EXPECT_EQ(hud->PlayerCoinsTxt->text, "$" + std::to_string(k.balance + 3 * k.cash));
    }
}

// The label's text and what the player sees differ while the reward counts up: the text holds the
// final amount at once, and CountUp::Shown turns it into the number on display at that moment.
TEST(Hud, TheRewardCountsUpAndTheConfettiFliesWhenThePanelShows) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(100)));
    w.Get<ActivityManager>("Level")->Init();
    UIManager* hud = UIManager::Instance(w.engine());
    auto* count = w.Get<CountUp>("HUD/MissionComplete/Reward");
    auto* stars = w.Get<Confetti>("HUD/MissionComplete/Stars");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(stars, nullptr);

    hud->MissionComplete(100, false);
    EXPECT_EQ(hud->MissionRewardTxt->text, "X100");
    EXPECT_EQ(count->Shown(hud->MissionRewardTxt->text), "X0");
    EXPECT_TRUE(stars->playing());
    // Sixty frames make a second, so this is half a second in. The exact number depends on the
    // counting curve, so it is only required to be neither the start nor the end.
    w.Frames(30);
    const std::string half = count->Shown(hud->MissionRewardTxt->text);
    EXPECT_NE(half, "X0");
    EXPECT_NE(half, "X100");
    w.Frames(40);
    EXPECT_EQ(count->Shown(hud->MissionRewardTxt->text), "X100");

    // The double reward bursts the stars again and counts on to the new reward.
    w.Frames(120);
    // The burst must have ended by itself before the button is pressed; otherwise the check after
    // the press would pass on the first burst still flying.
    EXPECT_FALSE(stars->playing());
    w.Get<Button>("HUD/MissionComplete/DoubleReward")->Press();
    EXPECT_TRUE(stars->playing());
    // The second count starts from the 100 already shown, not from X0 again.
    EXPECT_EQ(count->Shown(hud->MissionRewardTxt->text), "X100");
    w.Frames(70);
    EXPECT_EQ(count->Shown(hud->MissionRewardTxt->text), "X200");
}

// Paying switches the button off, so further presses do nothing until the panel is shown anew.
TEST(Hud, TheDoubleRewardButtonPaysOnceEachTimeThePanelShows) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(100)));
    w.Get<ActivityManager>("Level")->Init();
    UIManager* hud = UIManager::Instance(w.engine());
    auto* button = w.Get<Button>("HUD/MissionComplete/DoubleReward");
    ASSERT_NE(button, nullptr);

    hud->MissionComplete(100, false);
    EXPECT_TRUE(button->IsInteractable());
    for (int press = 0; press < 3; ++press) button->Press();
    // 100 from the mission and 200 from the first press. If all three presses paid, this would be
    // 700.
    EXPECT_EQ(SavedCoins(w.engine()), 100 + 200) << "only the first press pays";
    EXPECT_EQ(hud->MissionRewardTxt->text, "X200");
    EXPECT_FALSE(button->IsInteractable());

    // The panel shown again offers it again.
    w.Obj("HUD/MissionComplete")->SetActive(false);
    // The panel was closed first so that this call is a new showing, which makes the button
    // pressable again.
    hud->MissionComplete(100, false);
    EXPECT_TRUE(button->IsInteractable());
    button->Press();
    button->Press();
    // Each showing brings 300, the mission's 100 and one double of 200, so two showings leave 600
    // however often the button is pressed.
    EXPECT_EQ(SavedCoins(w.engine()), 2 * (100 + 200));
}

// The label is set by hand to show that its text alone is not enough to earn a double: with no
// activity the call logs a line and leaves both label and coins alone.
TEST(Hud, DoubleRewardWithNoCurrentActivityPaysNothing) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(100)));  // the manager never started a level
    UIManager* hud = UIManager::Instance(w.engine());
    hud->MissionRewardTxt->text = "X100";
    hud->DoubleReward();
    EXPECT_TRUE(w.engine().log().ContainsSubstring("no current activity to double"));
    EXPECT_EQ(hud->MissionRewardTxt->text, "X100");
    // Zero rather than -1: a save exists, and it holds no coins.
    EXPECT_EQ(SavedCoins(w.engine()), 0);
}

TEST(Hud, TheLoadingDisplayCountsTheLoadUpToNinetyPercentAsAll) {
    struct Case {
        float progress;
        float slider;
        const char* text;
    };
    // The fraction is progress / 0.9 held to 0..1, and the text is that in whole percent, rounded.
    // So 0.45 gives 0.5 and "50%", 0.8955 gives 0.995 and already reads "100%", while 1 and -0.2
    // are held at the two ends.
    const Case cases[] = {
        {0, 0, "0%"},   {0.3f, 1.0f / 3, "33%"}, {0.45f, 0.5f, "50%"},    {0.6f, 2.0f / 3, "67%"},   {0.9f, 1, "100%"},
        {1, 1, "100%"}, {-0.2f, 0, "0%"},        {0.004f, 0.0044f, "0%"}, {0.8955f, 0.995f, "100%"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.progress);
        EXPECT_NEAR(LoadingFraction(k.progress), k.slider, 1e-4);
        EXPECT_EQ(LoadingPercentText(k.progress), k.text);
    }

    // The routine shows each stage of a real load, then the scene arrives.
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(100)));
    UIManager* hud = UIManager::Instance(w.engine());
    // These references go null when the HUD is destroyed with its scene. The recorder below relies
    // on that to stop reading, and a plain pointer would dangle there.
    const Ref<Slider> slider = hud->LoadingSlider;
    const Ref<RichText> text = hud->LoadingText;
    w.engine().time().timeScale = 0;  // a paused game still loads
    hud->LoadingScene("City");
    EXPECT_FLOAT_EQ(w.engine().time().timeScale, 1);
    EXPECT_TRUE(w.Obj("HUD/Loading")->activeSelf());
    // Read in the late phase: the frame that shows 100% is also the one the new scene arrives in.
    std::vector<std::string> texts;
    std::vector<float> values;
    // Only changes of the text are kept, so the result does not depend on how many frames a stage
    // lasts. The slider is read at the same moment, so values[i] belongs to texts[i].
    w.engine().AddSystem(Phase::Late, [&](Engine&) {
        if (!text || (!texts.empty() && texts.back() == text->text)) return;
        texts.push_back(text->text);
        values.push_back(slider->value);
    });
    w.Frames(10);
    EXPECT_EQ(texts, (std::vector<std::string>{"0%", "33%", "67%", "100%"}));
    // Must hold before the elements are read: indexing a shorter vector would be undefined.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[1], 1.0f / 3, 1e-4);
    EXPECT_NEAR(values[3], 1, 1e-6);
    EXPECT_FALSE(text);  // the HUD went with its scene
    ASSERT_NE(w.engine().activeScene(), nullptr);
    EXPECT_EQ(w.engine().activeScene()->name, "City");
    EXPECT_NE(w.Obj("CityMarker"), nullptr);
}

// RepCountAnim shows the new rep in its own text straight away, while the running tally keeps the
// old number for about a second.
TEST(Hud, CountersShowTheRepNowAndTheTallyASecondLater) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(100)));
    UIManager* hud = UIManager::Instance(w.engine());
    hud->ExerciseStartInfo(10);
    EXPECT_TRUE(w.Obj("HUD/ExerciseInfo")->activeSelf());
    EXPECT_EQ(hud->RepCountTxt->text, "0");
    EXPECT_EQ(hud->TotalRepTxt->text, "/10");

    for (int rep : {3, 4}) {
        SCOPED_TRACE(rep);
        const std::string before = hud->RepCountTxt->text;
        hud->RepCountAnim(rep);
        EXPECT_TRUE(hud->RepCountAnimTxt->object().activeSelf());
        EXPECT_EQ(hud->RepCountAnimTxt->text, std::to_string(rep));
        // Measured in game time, not in frames. At just under a second the tally must still be
        // old; six more frames, a tenth of a second, carry it past the mark.
        const double at = w.engine().time().time;
        while (w.engine().time().time - at < 0.95) w.Frames(1);
        EXPECT_EQ(hud->RepCountTxt->text, before);
        w.Frames(6);
        EXPECT_EQ(hud->RepCountTxt->text, std::to_string(rep));
    }
}

TEST(Hud, BoolFloatAndFloatBoolMapBetweenTheTwoValues) {
    UIManager hud;
    struct Case {
        float value, positive, negative;
        bool expected;
    };
    // Only the positive value reads as true here. A value halfway counts as the negative one, so
    // 0.5 of 1/0 is false, and the negative value may lie below zero, as -3 does.
    const Case toBool[] = {
        {1, 1, 0, true}, {0, 1, 0, false}, {0.5f, 1, 0, false}, {-3, 2, -3, false}, {2, 2, -3, true},
    };
    for (const Case& k : toBool) {
        SCOPED_TRACE(testing::Message() << k.value << " of " << k.positive << "/" << k.negative);
        EXPECT_EQ(hud.FloatBool(k.value, k.positive, k.negative), k.expected);
    }
    EXPECT_EQ(hud.BoolFloat(true, 4, -1), 4);
    EXPECT_EQ(hud.BoolFloat(false, 4, -1), -1);
}

TEST(Hud, TheControlsFadeAtOneUnitPerSecondTowardTheFocus) {
    struct Case {
        const char* name;
        bool focus;
        float from;
        float afterHalf;  // alpha after 0.5 s
        float afterMore;  // after 1.2 s
    };
    // The last case checks the stop at the end of the range: 0.3 reaches 0 after 0.3 s and must
    // stay there, where an unchecked fade would stand at -0.2 after half a second.
    const Case cases[] = {
        {"focused: out", true, 1, 0.5f, 0},
        {"unfocused: in", false, 0, 0.5f, 1},
        {"already there stays", false, 1, 1, 1},
        {"from part way", true, 0.3f, 0, 0},
    };
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(100)));
    UIManager* hud = UIManager::Instance(w.engine());
    CanvasGroup* controls = hud->ControlsGroup.get();
    CanvasGroup* indicators = hud->HUDIndicatorGroup.get();
    ASSERT_TRUE(controls && indicators);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hud->Focus(k.focus);
        // All cases share one world, so each sets its own starting alpha. It is set after Focus
        // and before the first frame, so the fade runs exactly from `from`.
        controls->alpha = indicators->alpha = k.from;
        w.Frames(30);
        EXPECT_NEAR(controls->alpha, k.afterHalf, 1e-4);
        EXPECT_NEAR(indicators->alpha, k.afterHalf, 1e-4);
        // Thirty frames were 0.5 s; 42 more make 1.2 s, longer than a full fade from 1 to 0 takes.
        w.Frames(42);
        EXPECT_NEAR(controls->alpha, k.afterMore, 1e-6);
        EXPECT_NEAR(indicators->alpha, k.afterMore, 1e-6);
    }
}

TEST(Hud, NextLevelAndRestartLoadTheLevelTablesScene) {
    enum class Op { Next, Restart };
    struct Case {
        const char* name;
        Op op;
        int activity;
        int after;
        const char* scene;  // null: nothing loads and a line says why
        const char* line;
    };
    // The table runs from level 0 to level 10, and several levels may share a scene, as 2 and 10
    // share City. Next moves the index on by one; Restart leaves it as it is.
    const Case cases[] = {
        {"next from the first level", Op::Next, 0, 1, "Home", nullptr},
        {"next to the city", Op::Next, 1, 2, "City", nullptr},
        {"next to the last level", Op::Next, 9, 10, "City", nullptr},
        {"nothing after the last level", Op::Next, 10, 10, nullptr, "There is no level after level 10"},
        {"restart a level", Op::Restart, 3, 3, "Office", nullptr},
        {"restart the mall", Op::Restart, 9, 9, "ShopingMall", nullptr},
        {"restart past the table", Op::Restart, 11, 11, nullptr, "Restart: level 11 is not in the level table"},
        {"restart below it", Op::Restart, -1, -1, nullptr, "Restart: level -1 is not in the level table"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(ChoresScene(100)));
        UIManager* hud = UIManager::Instance(w.engine());
        w.Data().Activity = k.activity;
        if (k.op == Op::Next) hud->NextLevelLoad();
        else hud->Restart();
        // Read before any frame runs: the index has to move in the call itself, not when the scene
        // arrives.
        EXPECT_EQ(w.Data().Activity, k.after);
        if (!k.scene) {
            EXPECT_EQ(hud->loading(), nullptr);
            EXPECT_FALSE(w.engine().sceneManager().busy());
            EXPECT_FALSE(w.Obj("HUD/Loading")->activeSelf());
            EXPECT_GE(w.Line(k.line), 0);
        }
        // Frames run for the refused cases too, to show that no load turns up late and the Story
        // scene stays.
        w.Frames(8);
        ASSERT_NE(w.engine().activeScene(), nullptr);
        EXPECT_EQ(w.engine().activeScene()->name, k.scene ? k.scene : "Story");
        if (k.scene) {
            EXPECT_NE(w.Obj(std::string(k.scene) + "Marker"), nullptr);
            EXPECT_EQ(w.Data().Activity, k.after);  // the record came along
        }
    }
}

TEST(Hud, ADayThatDoesNotLoadHandsTheHudBackWithAMessage) {
    enum class Op { Next, Restart };
    struct Case {
        const char* name;
        Op op;
        int activity;
    };
    // Both cases ask for level 2, whose scene is City: Next gets there from 1, Restart is already
    // on it.
    for (const Case& k : {Case{"next to a day with no scene", Op::Next, 1}, Case{"restart it", Op::Restart, 2}}) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        // With the file gone the level is still in the table, so the load starts and fails later.
        // That is a different path from a level outside the table, which never starts one.
        std::filesystem::remove(w.content() + "/scenes/City.json");
        ASSERT_TRUE(w.Start(ChoresScene(100)));
        UIManager* hud = UIManager::Instance(w.engine());
        w.Data().Activity = k.activity;
        if (k.op == Op::Next) hud->NextLevelLoad();
        else hud->Restart();
        w.Frames(3);
        ASSERT_NE(w.engine().activeScene(), nullptr);
        EXPECT_EQ(w.engine().activeScene()->name, "Story");
        EXPECT_FALSE(w.Obj("HUD/Loading")->activeSelf());
        EXPECT_TRUE(w.Obj("HUD/Alert")->activeSelf());
        EXPECT_EQ(hud->AlertTxt->text, "This day could not be loaded");
        EXPECT_TRUE(w.engine().log().ContainsSubstring("UIManager: 'City' did not load (Scene 'City' was not found"));
        // Next has moved the index to 2 by the time the load fails, so the failure must put it
        // back to 1. For Restart it was 2 all along.
        EXPECT_EQ(w.Data().Activity, k.activity) << "Again replays the day the player is on";
    }
}

TEST(Hud, PlayerControlsStatusSwitchesTheHudsControlGroups) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(ChoresScene(100)));
    GameManager* gm = GameManager::Instance(w.engine());
    // Going there, back and there again checks the switch in both directions. The father and the
    // car trade places along with their controls, so exactly one of them is active.
    for (bool drive : {true, false, true}) {
        SCOPED_TRACE(drive ? "driving" : "walking");
        gm->PlayerControlsStatus(drive);
        EXPECT_EQ(w.Obj("HUD/Controls/PlayerControls")->activeSelf(), !drive);
        EXPECT_EQ(w.Obj("HUD/Controls/CarControls")->activeSelf(), drive);
        EXPECT_EQ(w.Obj("Father")->activeSelf(), !drive);
        EXPECT_EQ(w.Obj("Car")->activeSelf(), drive);
    }
}

// The volume comes back from the settings, which the settings panel may change while paused.
TEST(Hud, ResumePutsBackTheTimeScaleVolumeAndControlsThePauseFound) {
    struct Case {
        const char* name;
        float timeScale;
        float volume;
        bool controls;
    };
    // The second case uses values that are not the defaults, so a Resume that simply set
    // everything to 1 and handed the controls back would fail it.
    const Case cases[] = {
        {"normal play", 1, 1, true},
        {"a slowed moment, sound turned down, controls taken by a talk", 0.25f, 0.4f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(ChoresScene(100)));
        Engine& e = w.engine();
        UIManager* hud = UIManager::Instance(e);
        ControllerInputManager* controls = GameManager::Instance(e)->controller();
        ASSERT_NE(controls, nullptr);
        e.time().timeScale = k.timeScale;
        // The volume goes into the settings as well as the audio service, because Resume takes it
        // from the settings. 0.4 is written as "0.400000", which reads back as the same float, so
        // the exact comparison after Resume holds.
        e.prefs().SetString("SoundVolume", std::to_string(k.volume));
        e.Service<AudioService>().SetMasterVolume(k.volume);
        controls->CanControl = k.controls;

        hud->Pause();
        EXPECT_TRUE(hud->isPaused());
        EXPECT_EQ(e.time().timeScale, 0);
        EXPECT_EQ(e.Service<AudioService>().masterVolume(), 0);
        EXPECT_FALSE(controls->CanControl);
        EXPECT_TRUE(w.Obj("HUD/PausePanel")->activeSelf());
        EXPECT_FALSE(w.Obj("HUD/PauseButton")->activeSelf());
        hud->Pause();  // a second press changes nothing it will put back
        w.Frames(30);

        // Had the second Pause recorded its state again, it would have kept a time scale of 0 and
        // controls off, and this call would leave the game frozen.
        hud->Resume();
        EXPECT_FALSE(hud->isPaused());
        EXPECT_EQ(e.time().timeScale, k.timeScale);
        EXPECT_EQ(e.Service<AudioService>().masterVolume(), k.volume);
        EXPECT_EQ(controls->CanControl, k.controls);
        EXPECT_FALSE(w.Obj("HUD/PausePanel")->activeSelf());
        EXPECT_TRUE(w.Obj("HUD/PauseButton")->activeSelf());
    }
}

TEST(Hud, PauseIsRefusedWhileAMissionPanelOrAlertIsUp) {
    for (const char* panel : {"HUD/MissionFailed", "HUD/MissionComplete", "HUD/Alert"}) {
        SCOPED_TRACE(panel);
        StoryWorld w;
        ASSERT_TRUE(w.Start(ChoresScene(100)));
        UIManager* hud = UIManager::Instance(w.engine());
        // The panel is only switched on, without the call that normally opens it, so the refusal
        // has to come from the object being active. A new world for each panel keeps one from
        // standing in for another.
        w.Obj(panel)->SetActive(true);
        hud->Pause();
        EXPECT_FALSE(hud->isPaused());
        EXPECT_EQ(w.engine().time().timeScale, 1);
        EXPECT_FALSE(w.Obj("HUD/PausePanel")->activeSelf());
        EXPECT_GE(w.Line("Pause refused: another panel is open"), 0);
    }
}

}  // namespace
}  // namespace kh
