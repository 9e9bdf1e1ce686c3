// A mini-game's own screen over the HUD: what the HUD hides meanwhile, and that its pause button stays
// on top and takes the touch while the game's answers stay reachable.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/activities/UIManager.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

// A full-screen game canvas at `order` with a dimmed backdrop that takes touches and one answer button
// in the middle, switched off until a level opens it.
std::string GameCanvas(const std::string& name, int order) {
    return R"({"name":")" + name + R"(","active":false,"components":[
        {"type":"UIRect","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}},
        {"type":"Canvas","fields":{"referenceResolution":[1280,720],"screenMatchMode":"Expand","sortingOrder":)" +
           std::to_string(order) + R"(}},
        {"type":"GameScreen"}],
      "children":[
        {"name":"Dim","components":[{"type":"UIRect","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}},
                                    {"type":"Image","fields":{"color":"#00000080","raycastTarget":true}}]},
        {"name":"Answer","components":[{"type":"UIRect","fields":{"sizeDelta":[200,100]}},
                                       {"type":"Image","fields":{"raycastTarget":true}},{"type":"Button"}]}]})";
}

class GameScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.Start(story::StoryScene(GameCanvas("Quiz", 5) + "," + GameCanvas("Puzzle", 20))));
        hud = UIManager::Instance(w.engine());
        ASSERT_TRUE(hud);
        canvas = hud->object().GetComponent<Canvas>();
        ASSERT_TRUE(canvas);
        ui = &w.engine().Service<UIEventSystem>();
    }
    // The group a hidden HUD object is faded by (none until something hides it: shown).
    bool Shown(const std::string& path) const {
        const CanvasGroup* g = w.Obj(path)->GetComponent<CanvasGroup>();
        return !g || (g->alpha > 0 && g->blocksRaycasts);
    }
    SceneObject* HitAt(const std::string& path) const { return ui->Raycast(*ui->ScreenPointOf(path)); }

    story::StoryWorld w;
    UIManager* hud = nullptr;
    Canvas* canvas = nullptr;
    UIEventSystem* ui = nullptr;
};

TEST_F(GameScreenTest, WhileAGameShowsTheHudKeepsOnlyThePauseButtonOnTopAndTheAnswersStayReachable) {
    const int order = canvas->sortingOrder;
    w.Obj("HUD/TaskPanel")->SetActive(true);
    w.Obj("Quiz")->SetActive(true);
    w.Frames(1);
    EXPECT_GT(canvas->sortingOrder, 5);
    for (const char* gone : {"HUD/TaskPanel", "HUD/Coins", "HUD/Controls", "HUD/Sound"})
        EXPECT_FALSE(Shown(gone)) << gone;
    EXPECT_TRUE(Shown("HUD/PauseButton"));
    EXPECT_EQ(HitAt("HUD/PauseButton"), w.Obj("HUD/PauseButton")) << "over the game's backdrop";
    EXPECT_EQ(HitAt("Quiz/Answer"), w.Obj("Quiz/Answer")) << "nothing of the HUD in the way";

    w.Obj("Quiz")->SetActive(false);
    EXPECT_EQ(canvas->sortingOrder, order);
    for (const char* back : {"HUD/TaskPanel", "HUD/Coins", "HUD/Controls", "HUD/Sound", "HUD/PauseButton"})
        EXPECT_TRUE(Shown(back)) << back;
}

TEST_F(GameScreenTest, TheHudStaysAboveTheHighestOpenGameUntilTheLastGoes) {
    const int order = canvas->sortingOrder;
    w.Obj("Quiz")->SetActive(true);
    w.Obj("Puzzle")->SetActive(true);
    EXPECT_GT(canvas->sortingOrder, 20);
    EXPECT_EQ(HitAt("HUD/PauseButton"), w.Obj("HUD/PauseButton"));
    w.Obj("Puzzle")->SetActive(false);
    EXPECT_GT(canvas->sortingOrder, 5);
    EXPECT_LT(canvas->sortingOrder, 20);
    EXPECT_FALSE(Shown("HUD/TaskPanel")) << "the quiz is still up";
    hud->GameScreenShown(*w.Obj("Quiz")->GetComponent<Canvas>(), true);  // shown twice counts once
    w.Obj("Quiz")->SetActive(false);
    EXPECT_EQ(canvas->sortingOrder, order);
    EXPECT_TRUE(Shown("HUD/TaskPanel"));
}

// A cutscene may start from a game's last answer while its screen is still closing: each keeps what it
// hides until it ends, whichever ends first.
TEST_F(GameScreenTest, ACutsceneAndAGameHidingTheSameObjectsEachKeepThemHiddenUntilBothEnd) {
    w.Obj("Quiz")->SetActive(true);
    hud->CutscenePlaying(true);
    EXPECT_FALSE(Shown("HUD/PauseButton")) << "the cutscene hides it";
    w.Obj("Quiz")->SetActive(false);
    EXPECT_FALSE(Shown("HUD/TaskPanel")) << "still hidden by the cutscene";
    hud->CutscenePlaying(false);
    EXPECT_TRUE(Shown("HUD/TaskPanel"));
    EXPECT_TRUE(Shown("HUD/PauseButton"));

    hud->CutscenePlaying(true);
    w.Obj("Quiz")->SetActive(true);
    hud->CutscenePlaying(false);
    EXPECT_FALSE(Shown("HUD/TaskPanel")) << "still hidden by the game";
    EXPECT_TRUE(Shown("HUD/PauseButton"));
    w.Obj("Quiz")->SetActive(false);
    EXPECT_TRUE(Shown("HUD/TaskPanel"));
}

}  // namespace
}  // namespace kh
