// The end of the story: the ending screen's figures from the save and the preferences, the
// story-finished mark and what it shows on level selection.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/PrefsStore.h"
#include "engine/ui/Text.h"
#include "game/core/DataManager.h"
#include "game/core/StoryProgress.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

// One stored preference: an int, or a string where a number belongs.
struct Pref {
    const char* key;
    int value;
    const char* text = nullptr;
};

void Store(PrefsStore& prefs, std::initializer_list<Pref> entries) {
    for (const Pref& p : entries) {
        if (p.text) prefs.SetString(p.key, p.text);
        else prefs.SetInt(p.key, p.value);
    }
}

TEST(StoryProgress, CountsOnlyTheHatsTheCounterCallsOwned) {
    struct Case {
        const char* name;
        std::initializer_list<Pref> prefs;
        int owned;
    };
    const Case cases[] = {
        {"nothing bought", {}, 0},
        {"two hats", {{"UnlockHat0", 1}, {"UnlockHat3", 1}}, 2},
        {"the last hat counts, one past the counter does not", {{"UnlockHat7", 1}, {"UnlockHat8", 1}}, 1},
        {"a text, a 2 and a 0 are not owned", {{"UnlockHat2", 0, "1"}, {"UnlockHat4", 2}, {"UnlockHat5", 0}}, 0},
        {"the other hat keys are not hats", {{"HatPurchased", 1}, {"CurrentHat", 3}, {"UnlockHat6", 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(StoryScene("")));
        Store(w.engine().prefs(), c.prefs);
        const EndingFigures f = StoryProgress::Figures(&w.Data(), w.engine().prefs(), 8);
        EXPECT_EQ(f.hatsOwned, c.owned);
        EXPECT_EQ(f.hatCount, 8);
    }
}

TEST(StoryProgress, FiguresWithoutARecordOrHatsAreZero) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene("")));
    w.engine().prefs().SetInt("UnlockHat0", 1);
    w.Data().m_PlayerData->PlayerCoins = 75;
    EXPECT_EQ(StoryProgress::Figures(&w.Data(), w.engine().prefs(), 8).coins, 75);
    const EndingFigures none = StoryProgress::Figures(nullptr, w.engine().prefs(), 8);
    EXPECT_EQ(none.coins, 0);
    EXPECT_EQ(none.hatsOwned, 1);
    GameData noPlayer;
    noPlayer.m_PlayerData.reset();
    EXPECT_EQ(StoryProgress::Figures(&noPlayer, w.engine().prefs(), 8).coins, 0);
    const EndingFigures negative = StoryProgress::Figures(&w.Data(), w.engine().prefs(), -3);
    EXPECT_EQ(negative.hatCount, 0);
    EXPECT_EQ(negative.hatsOwned, 0);
}

// The shipped ending on a save with coins and a couple of hats, some keys broken.
TEST(EndingScreen, ShowsTheSavedCoinsAndHatsAndMarksTheStoryFinished) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene("")));
    w.Data().m_PlayerData->PlayerCoins = 1450;
    DataManager::Instance(w.engine())->Save();
    Store(w.engine().prefs(), {{"UnlockHat1", 1}, {"UnlockHat5", 1}, {"UnlockHat3", 0, "yes"}, {"UnlockHat9", 1}});
    ASSERT_FALSE(StoryProgress::IsFinished(w.engine().prefs()));

    std::string error;
    ASSERT_NE(w.engine().sceneManager().LoadSceneNow("Ending", LoadMode::Single, &error), nullptr) << error;
    w.Frames(2);
    EXPECT_EQ(w.Get<Text>("EndingCanvas/Card/Coins")->text, "You finished the story with 1450 coins");
    EXPECT_EQ(w.Get<Text>("EndingCanvas/Card/Hats")->text, "Hats collected: 2 of 8");
    EXPECT_TRUE(StoryProgress::IsFinished(w.engine().prefs()));
    EXPECT_GE(w.Line("Ending: 1450 coins, 2 of 8 hats"), 0);
    // The save is read, never written: the record keeps its coins and format.
    EXPECT_EQ(w.Data().m_PlayerData->PlayerCoins, 1450);
}

// Level selection shows its "The End" badge exactly when a 1 is stored under the mark.
TEST(StoryFinishedMark, LevelSelectionShowsTheBadgeOnlyForAFinishedStory) {
    struct Case {
        const char* name;
        std::initializer_list<Pref> prefs;
        bool shown;
    };
    const Case cases[] = {
        {"never finished", {}, false},
        {"finished", {{"StoryFinished", 1}}, true},
        {"a broken value: text", {{"StoryFinished", 0, "1"}}, false},
        {"a broken value: 5", {{"StoryFinished", 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryWorld w;
        ASSERT_TRUE(w.Start(StoryScene("")));
        Store(w.engine().prefs(), c.prefs);
        std::string error;
        ASSERT_NE(w.engine().sceneManager().LoadSceneNow("LevelSelection", LoadMode::Single, &error), nullptr) << error;
        w.Frames(2);
        EXPECT_EQ(w.Obj("LevelCanvas/TheEnd")->activeSelf(), c.shown);
    }
}

}  // namespace
}  // namespace kh
