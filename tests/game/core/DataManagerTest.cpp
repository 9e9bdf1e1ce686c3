// The data manager and the save file: first start, later starts, broken files, coins, reset.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/base/ObjectGraph.h"
#include "engine/base/PrefsStore.h"
#include "engine/scene/Ads.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/NativeAdsController.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"
#include "game/core/SaveLoadData.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// Returns the bytes unchanged, with no skipping of whitespace. A file that cannot be opened gives
// an empty vector, the same as an empty file, so a caller that cares must check for the file
// separately.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Goes around SaveLoadData, so a test can plant any bytes as a save. An empty vector still creates
// the file, which the "empty" case relies on, and the stream closes on return, before a game is
// started on the folder.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Finds saves that were set aside, by the start of their names. The order is whatever the folder
// listing gives, so callers check the count before using an entry.
std::vector<std::string> FilesAside(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("Kinhold.Data.bad-", 0) == 0) out.push_back(e.path().string());
    return out;
}

// One run of the game up to the splash scene, over a data folder.
struct GameRun {
    // Built from a lambda called on the spot, because the types and the options must be ready
    // before the engine's constructor runs.
    Engine engine;
    explicit GameRun(const std::string& dataFolder)
        : engine([&] {
              UseGameTypes();
              Engine::Options o;
              o.dataFolder = dataFolder;
              o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
              return o;
          }()) {
        // The splash scene brings the data manager with it, so a save a test wants loaded must be
        // in the folder before the GameRun is made.
        EXPECT_NE(engine.sceneManager().LoadSceneNow("Splash", LoadMode::Single), nullptr);
        engine.Frame(1.0f / 60);
    }
    // Asks for the instance on each call, so a test sees the manager that is current after another
    // scene load.
    DataManager* dm() { return DataManager::Instance(engine); }
};

// The two runs share one folder. The inner block ends the first engine before the second starts,
// so the second can know the changes only from the file.
TEST(DataManager, FirstStartWritesTheDefaultRecordAndLaterStartsLoadIt) {
    test::ScratchDir dir{"dm"};
    {
        GameRun first(dir.path());
        EXPECT_TRUE(first.engine.log().Contains("Default"));
        EXPECT_FALSE(first.engine.log().Contains("Load From file"));
        // The default record's save may still be pending, so it is waited for before looking for
        // the file.
        SaveLoadData::Flush(first.engine);
        EXPECT_TRUE(fs::exists(dir.path() + "/Kinhold.Data"));
        ASSERT_NE(first.dm(), nullptr);
        // This refers into the current record, which SetCoins replaces, so it must not be used
        // after the call below.
        const auto& levels = first.dm()->Data->m_LevelsData;
        ASSERT_EQ(levels.size(), 11u);
        for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i]->Unlock, i == 0) << i;
        first.dm()->Data->Activity = 3;
        first.dm()->Data->m_LevelsData[9]->Unlock = true;
        // Comes last on purpose: saving the coins writes the whole record, and that carries the
        // two direct edits above into the file.
        first.dm()->SetCoins(250, nullptr);
    }
    GameRun second(dir.path());
    EXPECT_TRUE(second.engine.log().Contains("Load From file"));
    EXPECT_FALSE(second.engine.log().Contains("Default"));
    auto& d = *second.dm()->Data;
    EXPECT_EQ(d.Activity, 3);
    EXPECT_EQ(d.m_PlayerData->PlayerCoins, 250);
    EXPECT_EQ(d.m_LevelsData[9]->LevelSceneName, "ShopingMall");
    EXPECT_TRUE(d.m_LevelsData[9]->Unlock);
}

TEST(DataManager, TheManagerSurvivesSceneLoadsAndALaterCopyRemovesItself) {
    test::ScratchDir dir{"dm"};
    GameRun run(dir.path());
    DataManager* first = run.dm();
    // Kept to compare pointers later: the manager must still hold this same record, not an equal
    // one loaded again.
    auto record = first->Data;
    // The splash again: it brings a second manager along.
    run.engine.sceneManager().LoadSceneNow("Splash", LoadMode::Single);
    // The extra manager has to be gone by the end of this frame; the count below finds just the
    // first.
    run.engine.Frame(1.0f / 60);
    EXPECT_EQ(run.engine.FindObjectsOfType<DataManager>().size(), 1u);
    EXPECT_EQ(run.dm(), first);
    EXPECT_EQ(run.dm()->Data, record);
    // One message for the whole run: the folder was empty, so the first manager made the default
    // record, and the second neither loaded nor created one.
    EXPECT_EQ(run.engine.log().Count("Load From file") + run.engine.log().Count("Default"), 1u);
}

GraphValue Int(int32_t v) { return GraphValue(v); }

// A well-formed graph whose only object is a PlayerData, not a whole game record. Its bytes
// decode, so it has to be turned down for its root's class.
std::vector<uint8_t> OtherRootFile() {
    ObjectGraph g;
    uint32_t cls = g.AddClass("PlayerData", {{"PlayerCoins", ValueType::Int32}, {"PlayerXP", ValueType::Int32}});
    g.AddObject(cls, {Int(5), Int(0)});
    return EncodeGraph(g);
}

// For each kind of damage, the old bytes must survive under another name, the run must get a full
// default record, and the next start must load that record normally.
TEST(DataManager, AnUnreadableSaveIsKeptAsideAndAFreshRecordWritten) {
    const std::vector<uint8_t> valid = EncodeGameData(GameData());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // "truncated" is the first half of a good save, so it begins correctly and fails only further
    // in, while "garbage" and "text" are wrong from the first byte.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"truncated", std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2))},
        {"garbage", std::vector<uint8_t>(300, 0xA5)},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"another root", OtherRootFile()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir{"dm"};
        const std::string save = dir.path() + "/Kinhold.Data";
        WriteAll(save, c.bytes);
        {
            GameRun run(dir.path());
            EXPECT_TRUE(run.engine.log().ContainsSubstring("The save file could not be read"));
            EXPECT_TRUE(run.engine.log().Contains("Default"));
            ASSERT_NE(run.dm()->Data, nullptr);
            EXPECT_EQ(run.dm()->Data->m_LevelsData.size(), 11u);
        }
        auto aside = FilesAside(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(aside[0]), c.bytes);  // kept byte for byte
        GameRun next(dir.path());
        EXPECT_TRUE(next.engine.log().Contains("Load From file"));
    }
}

TEST(DataManager, SetCoinsRefreshesTheLabelSavesAndReplacesTheRecord) {
    test::ScratchDir dir{"dm"};
    GameRun run(dir.path());
    DataManager* dm = run.dm();
    dm->SetCoins(40, nullptr);
    SceneObject* o = run.engine.CreateObject("CoinLabel");
    Text* label = o->AddComponent<Text>();
    auto before = dm->Data;
    // Waits for the save of the 40 coins before the file is deleted. A save still pending could
    // put the file back afterwards, and the check for a rewritten file would then prove nothing.
    SaveLoadData::Flush(run.engine);
    fs::remove(dir.path() + "/Kinhold.Data");
    dm->SetCoins(0, label);
    EXPECT_EQ(label->text, "$40");
    EXPECT_EQ(dm->GetCoins(), 40);
    EXPECT_NE(dm->Data, before);  // a fresh copy read back from the file
    SaveLoadData::Flush(run.engine);
    EXPECT_TRUE(fs::exists(dir.path() + "/Kinhold.Data"));  // rewritten even for 0
    // 40 + 0 - 15 = 25: a negative amount is taken off, and label and file must both follow.
    dm->SetCoins(-15, label);
    EXPECT_EQ(label->text, "$25");
    std::string reason;
    auto saved = SaveLoadData::LoadData(run.engine, &reason);
    ASSERT_NE(saved, nullptr) << reason;
    EXPECT_EQ(saved->m_PlayerData->PlayerCoins, 25);
}

TEST(DataManager, AFailedSaveKeepsTheChangeInMemory) {
    test::ScratchDir dir{"dm"};
    const std::string missing = dir.path() + "/not-there";  // no folder: every write fails
    GameRun run(missing);
    DataManager* dm = run.dm();
    ASSERT_NE(dm->Data, nullptr);
    // Already logged by the default record's save at start, before any coins change.
    EXPECT_TRUE(run.engine.log().ContainsSubstring("Save failed"));
    dm->SetCoins(10, nullptr);
    EXPECT_EQ(dm->GetCoins(), 10);
    dm->Load();  // nothing to read: the record stays
    EXPECT_EQ(dm->GetCoins(), 10);
}

// Finds temporary files of saves in flight or cut short; an empty result means that none was left
// behind.
std::vector<std::string> TempFiles(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("Kinhold.Data.tmp-", 0) == 0) out.push_back(e.path().string());
    return out;
}

// Sets the file's time back by the given span, so which file is newer does not hang on how fast
// the test writes them.
void SetModified(const std::string& path, std::chrono::seconds ago) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
}

// Unlike a damaged save, something that is no regular file must be neither moved aside nor
// replaced: the run goes on with a record in memory, and saving reports failure.
TEST(DataManager, ASaveThatCannotBeOpenedIsLeftAloneAndTheRunPlaysInMemory) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        test::ScratchDir dir{"dm"};
        const std::string save = dir.path() + "/Kinhold.Data";
        if (fifo) {
            ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0);
        } else {
            // Writing a file below it makes Kinhold.Data itself a folder, and one that is not
            // empty.
            dir.Write("Kinhold.Data/inside", "keep");
        }
        {
            GameRun run(dir.path());
            EXPECT_TRUE(run.engine.log().ContainsSubstring("The save file cannot be opened"));
            EXPECT_TRUE(run.engine.log().ContainsSubstring("progress of this run cannot be kept"));
            // This is the message for damaged saves, which are moved aside; it must not appear
            // here.
            EXPECT_FALSE(run.engine.log().ContainsSubstring("could not be read"));
            ASSERT_NE(run.dm()->Data, nullptr);
            run.dm()->SetCoins(30, nullptr);
            EXPECT_EQ(run.dm()->GetCoins(), 30) << "kept in memory";
            EXPECT_FALSE(SaveLoadData::SaveData(run.engine, GameData()));
        }
        EXPECT_TRUE(FilesAside(dir.path()).empty());
        EXPECT_TRUE(TempFiles(dir.path()).empty()) << "nothing was written";
        if (fifo) {
            // Renaming a finished temporary file onto this path would have replaced the pipe with
            // a regular file, so its kind shows that no save went through.
            EXPECT_TRUE(fs::is_fifo(save));
        } else {
            EXPECT_EQ(dir.Read("Kinhold.Data/inside"), "keep");
        }
    }
}

// Three temporary files lie beside a save with 0 coins. The one numbered 12 is newer than the save
// and must take its place, giving 77 coins. The one numbered 3, with 5 coins and ten minutes old,
// and the one without a number are the two that get removed.
TEST(DataManager, ASaveAKillInterruptedIsCompletedAtTheNextStart) {
    test::ScratchDir dir{"dm"};
    const std::string save = dir.path() + "/Kinhold.Data";
    WriteAll(save, EncodeGameData(GameData()));
    SetModified(save, std::chrono::seconds(60));
    GameData newer;
    newer.m_PlayerData->PlayerCoins = 77;
    // The temp file of the save in flight, and leftovers of two older kills.
    WriteAll(save + ".tmp-0000000012-Ab3dEf", EncodeGameData(newer));
    GameData older;
    older.m_PlayerData->PlayerCoins = 5;
    WriteAll(save + ".tmp-0000000003-Xy7Zw1", EncodeGameData(older));
    SetModified(save + ".tmp-0000000003-Xy7Zw1", std::chrono::seconds(600));
    // Written last, so going by time alone would pick it, but its two bytes cannot hold a record.
    WriteAll(save + ".tmp-Q1w2E3", {0x4B, 0x48});
    {
        GameRun run(dir.path());
        EXPECT_EQ(run.dm()->GetCoins(), 77);
        EXPECT_TRUE(run.engine.log().ContainsSubstring("Completed the save that was interrupted"));
        EXPECT_TRUE(run.engine.log().ContainsSubstring("Removed 2 temporary save file(s)"));
        EXPECT_TRUE(run.engine.log().Contains("Load From file"));
        EXPECT_TRUE(TempFiles(dir.path()).empty());
    }
    EXPECT_TRUE(FilesAside(dir.path()).empty());
    GameRun next(dir.path());
    EXPECT_EQ(next.dm()->GetCoins(), 77);
    // The first start cleaned up completely, so this one has nothing to complete or remove.
    EXPECT_FALSE(next.engine.log().ContainsSubstring("temporary save file"));
}

TEST(DataManager, SavesAreSeenAtOnceAndTheLastOfManyIsKept) {
    test::ScratchDir dir{"dm"};
    {
        GameRun run(dir.path());
        GameData record;
        record.m_PlayerData->PlayerCoins = 5;
        ASSERT_TRUE(SaveLoadData::SaveData(run.engine, record));
        auto back = SaveLoadData::LoadData(run.engine);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_PlayerData->PlayerCoins, 5) << "a load right after a save sees it";
        // Makes the manager take up the record saved behind its back. Without this it would count
        // on from its own 0 coins and end at 50, not 5 + 50 = 55.
        run.dm()->Load();
        for (int i = 0; i < 50; ++i) run.dm()->SetCoins(1, nullptr);
        EXPECT_EQ(run.dm()->GetCoins(), 55);
    }  // leaving the game waits for the pending save
    EXPECT_TRUE(TempFiles(dir.path()).empty());
    std::string error;
    // Decodes the file's own bytes without an engine, so the 55 must really be on disk and cannot
    // come from a save still pending.
    auto saved = DecodeGameData(ReadAll(dir.path() + "/Kinhold.Data"), error);
    ASSERT_NE(saved, nullptr) << error;
    EXPECT_EQ(saved->m_PlayerData->PlayerCoins, 55);
}

// The planted file is well formed and only its values are wrong, so it is loaded and each bad
// value becomes 0, instead of the whole file being set aside.
TEST(DataManager, RewardsStopAtTheLimitAndLoadedValuesOutOfRangeAreReset) {
    test::ScratchDir dir{"dm"};
    GameData odd;
    odd.Activity = 99;
    odd.UnlockActivity = -2;
    odd.m_PlayerData->PlayerCoins = -500;
    WriteAll(dir.path() + "/Kinhold.Data", EncodeGameData(odd));
    {
        GameRun run(dir.path());
        EXPECT_TRUE(run.engine.log().Contains("Load From file"));
        EXPECT_TRUE(run.engine.log().ContainsSubstring("The save file's Activity 99 is out of range; using 0"));
        EXPECT_TRUE(run.engine.log().ContainsSubstring("UnlockActivity -2 is out of range"));
        EXPECT_TRUE(run.engine.log().ContainsSubstring("PlayerCoins -500 is out of range"));
        const GameData& d = *run.dm()->Data;
        EXPECT_EQ(d.Activity, 0);
        EXPECT_EQ(d.UnlockActivity, 0);
        EXPECT_EQ(d.m_PlayerData->PlayerCoins, 0);
        run.dm()->SetCoins(INT32_MAX - 10, nullptr);
        // The coins stand at INT32_MAX - 10 here, so a plain 32-bit sum would overflow; the total
        // has to stop at INT32_MAX.
        run.dm()->SetCoins(INT32_MAX, nullptr);
        EXPECT_EQ(run.dm()->GetCoins(), INT32_MAX);
        // INT32_MAX + INT32_MIN is -1, just below the range, so the total stops at 0.
        run.dm()->SetCoins(INT32_MIN, nullptr);
        EXPECT_EQ(run.dm()->GetCoins(), 0);
        run.dm()->SetCoins(INT32_MAX, nullptr);
    }
    GameRun next(dir.path());
    EXPECT_EQ(next.dm()->GetCoins(), INT32_MAX);
    // The upper limit itself is a valid stored value and must load without being reset.
    EXPECT_FALSE(next.engine.log().ContainsSubstring("out of range"));
}

// Runs on a bare engine with no scene and no data manager, since these functions need only the
// engine and its data folder.
TEST(SaveLoadData, RemoveDataDeletesTheFileAndThenClearsThePreferences) {
    test::ScratchDir dir{"dm"};
    Engine::Options o;
    o.dataFolder = dir.path();
    Engine engine(o);
    engine.prefs().SetInt("POP", 1);
    SaveLoadData::RemoveData(engine);
    EXPECT_TRUE(engine.log().Contains("No File Found"));
    EXPECT_EQ(engine.prefs().GetInt("POP", 0), 1);  // untouched without a file

    ASSERT_TRUE(SaveLoadData::SaveData(engine, GameData()));
    EXPECT_TRUE(SaveLoadData::FileCheck(engine));
    SaveLoadData::RemoveData(engine);
    EXPECT_FALSE(SaveLoadData::FileCheck(engine));
    // The fallback is 0, so a 1 here would mean that the preference had survived.
    EXPECT_EQ(engine.prefs().GetInt("POP", 0), 0);
    EXPECT_EQ(SaveLoadData::LoadData(engine), nullptr);
}

class ThrowingAds : public LoggingAdsLayer {
public:
    using LoggingAdsLayer::LoggingAdsLayer;
    // Fails only this call; the other ad calls keep the logging behaviour they inherit.
    void ShowPanelBanners() override { throw std::runtime_error("no network"); }
};

TEST(NativeAdsController, PanelBannersFollowThePanelOnlyWhenAllowed) {
    UseGameTypes();
    // Marks the case where nothing is stored; it is never written to the preferences itself.
    constexpr int kNeverSet = -1;
    // Only exactly 1 allows them; a store that never had "POP" counts as 0.
    for (int pop : {kNeverSet, 0, 1, 2}) {
        SCOPED_TRACE(pop);
        test::ScratchDir dir{"pop"};
        Engine::Options o;
        o.dataFolder = dir.path();
        Engine engine(o);
        if (pop != kNeverSet) engine.prefs().SetInt("POP", pop);
        else ASSERT_FALSE(engine.prefs().HasKey("POP"));
        SceneObject* panel = engine.CreateObject("Panel");
        panel->AddComponent<NativeAdsController>();
        // The component was added to an active panel, which is when the banners show; hiding the
        // panel is what removes them. The log is read after both steps, so all three messages are
        // expected together or not at all.
        panel->SetActive(false);
        EXPECT_EQ(engine.log().Contains("Ads: show panel banners"), pop == 1);
        EXPECT_EQ(engine.log().Contains("Ads: remove native banner"), pop == 1);
        EXPECT_EQ(engine.log().Contains("Ads: remove standard banner"), pop == 1);
    }
    Engine engine;
    // Must be in place before the component is added below, because adding it already asks for the
    // banners.
    engine.SetAds(std::make_unique<ThrowingAds>(engine.log()));
    engine.prefs().SetInt("POP", 1);
    // The exception has to be caught inside the controller; if it escaped, the test would fail
    // here before reaching the log check.
    engine.CreateObject("Panel")->AddComponent<NativeAdsController>();
    EXPECT_TRUE(engine.log().Contains("No native ads"));
}

}  // namespace
}  // namespace kh
