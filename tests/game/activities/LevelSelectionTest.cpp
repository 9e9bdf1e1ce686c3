// The level-selection screen: buttons unlocked from the save, the advert unlock, loading a level, and bad indices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Ads.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/activities/ActivitySelection.h"
#include "game/activities/LevelSelectionTypes.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"
#include "game/core/GrownUpGate.h"
#include "game/core/SaveLoadData.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// One frame at 60 per second. The tests measure time in frames of this length: 70 frames are about
// 1.17 seconds, past the one-second wait before a level loads, and 90 also leave room for the load
// itself.
constexpr float kDt = 1.0f / 60;

// Options for SelectionScene. Tests fill this both by position, as in {11, false} for no audio,
// and by name, as in {.icons = true}. Reordering the fields would therefore change what the
// positional calls mean, possibly without a compile error. The default of 11 buttons gives one to
// each entry of the level table, indices 0 to 10.
struct SceneSetup {
    int buttons = 11;
    bool audio = true;   // an AudioMNGR with no source: a click shows up as its warning line
    bool icons = false;  // each level button has the "Lock" and "Tick" children the screen switches
    bool gate = false;   // a grown-ups' gate asked before the advert unlock
};

// Builds one scene object without children; callers add a "children" array afterwards where they
// need one. The id is what references such as "#bar:Slider" point to, while the name is what paths
// such as "Canvas/Loading/Bar" are made of, so changing either breaks a different set of users.
json Object(const std::string& id, const std::string& name, json components, bool active = true) {
    return json{{"id", id}, {"name", name}, {"active", active}, {"components", std::move(components)}};
}

// The screen: a canvas with the level buttons (all locked), the advert template, the loading panel and bar.
json SelectionScene(const SceneSetup& s) {
    // The order of these children is the level index: Interactable, Marks and AdvertsOn all report
    // by position in this list.
    json levels = Object("levels", "Levels", json::array());
    levels["children"] = json::array();
    for (int i = 0; i < s.buttons; ++i) {
        // Starting locked means that a button found interactable later was opened by the screen,
        // not by the scene data.
        json level = Object("level" + std::to_string(i), "Level" + std::to_string(i),
                            json::array({{{"type", "Button"}, {"fields", {{"interactable", false}}}}}));
        if (s.icons) {
            // Shown at first, so a mark left alone shows up.
            level["children"] = json::array({Object("lock" + std::to_string(i), "Lock", json::array()),
                                             Object("tick" + std::to_string(i), "Tick", json::array())});
        }
        levels["children"].push_back(level);
    }
    // The message and loading panels start hidden, so a test that finds one active knows the
    // screen showed it.
    json message = Object("message", "Message", json::array(), false);
    message["children"] = json::array({Object("messageText", "Text", json::array({{{"type", "Text"}}}))});
    json loading = Object("loading", "Loading", json::array(), false);
    loading["children"] = json::array({Object("bar", "Bar", json::array({{{"type", "Slider"}}}))});
    json canvas = Object("canvas", "Canvas", json::array({{{"type", "Canvas"}}}));
    // Position matters here: the selection object must stay at index 4, because the gate branch
    // below reaches it by number to add its "Gate" field.
    canvas["children"] = json::array({
        levels,
        Object("ad", "AdButton", json::array({{{"type", "Button"}}}), false),
        loading,
        message,
        Object("selection", "Selection",
               json::array({{{"type", "ActivitySelection"},
                             {"fields",
                              {{"ActivityParent", "#levels"},
                               {"loadingBar", "#bar:Slider"},
                               {"loadingPanel", "#loading"},
                               {"MessagePanel", "#message"},
                               {"MessageText", "#messageText:Text"},
                               {"ImgMaterial", "LevelLocked"},
                               {"AdButton", "#ad:Button"}}}}})),
    });
    // The gate object itself is active and only its panel starts hidden, so the test can tell an
    // opened gate by the panel's state.
    if (s.gate) {
        json gate = Object("gate", "Gate",
                           json::array({{{"type", "GrownUpGate"},
                                         {"fields",
                                          {{"Panel", "#gatePanel"},
                                           {"Question", "#question:Text"},
                                           {"Choices", {"#c0:Text", "#c1:Text", "#c2:Text", "#c3:Text"}}}}}}));
        json panel = Object("gatePanel", "Panel", json::array(), false);
        panel["children"] = json::array({Object("question", "Question", json::array({{{"type", "Text"}}}))});
        // Makes the ids c0 to c3, the same four that "Choices" names above; the two must change
        // together.
        for (int i = 0; i < 4; ++i)
            panel["children"].push_back(
                Object("c" + std::to_string(i), "Choice" + std::to_string(i), json::array({{{"type", "Text"}}})));
        gate["children"] = json::array({panel});
        canvas["children"].push_back(gate);
        // Index 4 is the selection object and component 0 its ActivitySelection. Indexing a
        // non-const json value creates what is missing, so after a change in the order of the
        // children this could write the field into another object without any error here.
        canvas["children"][4]["components"][0]["fields"]["Gate"] = "#gate:GrownUpGate";
    }
    // DataManager sits on a root object of its own, beside the canvas, so a test can destroy the
    // record while the screen stays up.
    json objects = json::array({Object("data", "DataManager", json::array({{{"type", "DataManager"}}})), canvas});
    if (s.audio) objects.push_back(Object("audio", "Audio", json::array({{{"type", "AudioMNGR"}}})));
    return json{{"objects", objects}};
}

// Replaces whatever the file held. The stream closes when the function returns, so the text has
// been handed to the file before the engine opens it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

// Registers the game types from a base class because bases are constructed before members: in
// ScreenRun this runs before the engine member is built. The registration test at the end uses it
// alone, without an engine.
struct TypesFirst {
    TypesFirst() { UseGameTypes(); }
};

// Appends the name of each screen view to a vector owned by the caller. The engine owns the
// recorder, so the test keeps the list rather than the sink, and the vector must outlive the
// recorder's last call.
class AnalyticsRecorder : public AnalyticsSink {
public:
    explicit AnalyticsRecorder(std::vector<std::string>& views) : views_(views) {}
    void ScreenView(std::string_view name) override { views_.emplace_back(name); }

private:
    std::vector<std::string>& views_;
};

// The default layer, except that the rewarded advert first reads back the save file.
class DiskReadingAds : public LoggingAdsLayer {
public:
    // Keeps the engine so that the save can be read from its data folder, and a caller's vector to
    // report into, since the engine takes ownership of this layer.
    DiskReadingAds(Engine& engine, std::vector<int>& seen)
        : LoggingAdsLayer(engine.log()), engine_(engine), seen_(seen) {}
    // The read has to come before the call to the base class, as the point is what was on disk at
    // the moment the advert was asked for. A missing save is recorded as -100, which no test uses
    // as a level, so it can't pass for a real value. One entry is added per call, so the length of
    // the list also counts the adverts.
    void ShowRewardedVideo() override {
        auto saved = SaveLoadData::LoadData(engine_);
        seen_.push_back(saved ? saved->UnlockActivity : -100);
        LoggingAdsLayer::ShowRewardedVideo();
    }

private:
    Engine& engine_;
    std::vector<int>& seen_;
};

// Both calls throw, standing for an advert that can't be filled and a store page that can't be
// opened. The tests then look for the line the screen logs instead of an exception that reaches
// them.
class ThrowingAds : public LoggingAdsLayer {
public:
    using LoggingAdsLayer::LoggingAdsLayer;
    void ShowRewardedVideo() override { throw std::runtime_error("no fill"); }
    void ShowRatingPage() override { throw std::runtime_error("no store"); }
};

// One run of the screen over its own content and data folders.
struct ScreenRun : TypesFirst {
    // Scenes and saves go to separate folders. Both are declared before the engine because its
    // initializer reads their paths, and members are built in order of declaration and destroyed
    // in reverse, so the folders outlast the engine.
    test::ScratchDir content{"levels"}, data{"levels"};
    // Declared before the engine as well: the recorder the engine owns holds a reference to this
    // list.
    std::vector<std::string> views;
    // The lambda runs at once, while the engine member is being initialized, so it may use only
    // the members declared above it. It writes the "Home" scene that the loading tests arrive in;
    // "City" is left out on purpose, for the test of a day that can't be loaded.
    Engine engine{[this] {
        fs::create_directories(content.path() + "/scenes");
        WriteText(content.path() + "/scenes/Home.json",
                  R"({"objects":[{"id":"home","name":"HomeMarker","components":[]}]})");
        Engine::Options o;
        o.dataFolder = data.path();
        o.contentRoot = content.path();
        return o;
    }()};

    // Loads the screen and runs its first frame; `saved` is written first as the save on disk.
    ActivitySelection* Open(const SceneSetup& setup = {}, const GameData* saved = nullptr, bool withAnalytics = true) {
        // The sink must be in place before the scene loads, because the screen reports its "Level
        // Selection" view while opening. Without one, the engine's default sink handles the view.
        if (withAnalytics) engine.SetAnalytics(std::make_unique<AnalyticsRecorder>(views));
        if (saved) {
            // The save has to be on disk before the scene loads, so that the record the screen
            // reads on opening holds these values.
            EXPECT_TRUE(SaveLoadData::SaveData(engine, *saved));
        }
        // The scene file is written anew for each call, since its content depends on the setup.
        WriteText(content.path() + "/scenes/LevelSelection.json", SelectionScene(setup).dump(1));
        std::string error;
        // EXPECT is used rather than ASSERT because a fatal assertion returns without a value and
        // so doesn't compile in a function that returns a pointer. Callers check the result
        // themselves with ASSERT_NE.
        EXPECT_NE(engine.sceneManager().LoadSceneNow("LevelSelection", LoadMode::Single, &error), nullptr) << error;
        engine.Frame(kDt);
        // The Ref turns false once the component is destroyed, which later checks rely on. The raw
        // pointer returned is only good while the screen lives.
        selection = Ref<ActivitySelection>(engine.FindObjectOfType<ActivitySelection>());
        return selection.get();
    }

    // Looked up afresh on each call. The helpers below use the result without a null check, so
    // they are for the time the selection screen is loaded, not after "Home" has replaced it.
    SceneObject* Levels() const { return engine.FindByPath("Canvas/Levels"); }
    // Throws when there is no data manager, which ends the test with a clear message instead of a
    // null dereference. A test that expects none to exist asks DataManager::Instance directly.
    DataManager& Dm() {
        DataManager* dm = DataManager::Instance(engine);
        if (!dm) throw std::runtime_error("no data manager");
        return *dm;
    }

    // Which level buttons take presses.
    std::vector<bool> Interactable() const {
        std::vector<bool> out;
        for (SceneObject* level : Levels()->children()) out.push_back(level->GetComponent<Button>()->interactable);
        return out;
    }
    // The expected value for Interactable: FirstUnlocked(3) is three times true and then eight
    // times false. The first argument is a count, not an index, so a reached level n is written as
    // n + 1. A count above the number of buttons gives all true.
    static std::vector<bool> FirstUnlocked(int unlocked, int buttons = 11) {
        std::vector<bool> out(static_cast<size_t>(buttons), false);
        for (int i = 0; i < unlocked && i < buttons; ++i) out[static_cast<size_t>(i)] = true;
        return out;
    }

    // Per level button: 'L' lock shown, 'T' tick shown, '.' neither, '?' both.
    std::string Marks() const {
        std::string out;
        // Only for a screen opened with icons set, since otherwise the level buttons have no
        // "Lock" and "Tick" children. The result has one character per button in level order, so
        // ".LLLLLLLLLL" means level 0 is open and the other ten are locked.
        for (SceneObject* level : Levels()->children()) {
            const bool lock = level->FindChild("Lock")->activeSelf();
            const bool tick = level->FindChild("Tick")->activeSelf();
            out += lock && tick ? '?' : lock ? 'L' : tick ? 'T' : '.';
        }
        return out;
    }

    // The levels whose button carries a live copy of the advert button.
    std::vector<int> AdvertsOn() const {
        std::vector<int> out;
        const auto& levels = Levels()->children();
        // The alive check matters because a destroyed copy can stay among the children until the
        // frame ends. An index is added for each copy found, so an expected {1} also shows that
        // the button holds one copy and not two.
        for (size_t i = 0; i < levels.size(); ++i)
            for (SceneObject* child : levels[i]->children())
                if (child->alive() && child->name == "AdButton") out.push_back(static_cast<int>(i));
        return out;
    }

    // Set by Open, and false again after the screen has been destroyed or replaced.
    Ref<ActivitySelection> selection;
};

// Gives each TEST_F a ScreenRun of its own with the members in direct reach. Tests that loop over
// cases are plain TESTs and build a ScreenRun inside the loop, so no save, log or scene carries
// over from one case to the next.
class LevelSelection : public ::testing::Test, protected ScreenRun {};

// Builds a record to be saved before the screen opens. Every table entry is set, locked as well as
// unlocked, so the result doesn't depend on GameData's defaults. The two arguments aren't checked
// against each other, which lets a case pair a reached level with a locked entry, as in
// SavedRecord(4, {0, 1, 2, 3}).
GameData SavedRecord(int unlockActivity, const std::set<int>& unlocked) {
    GameData d;
    d.UnlockActivity = unlockActivity;
    for (size_t i = 0; i < d.m_LevelsData.size(); ++i)
        d.m_LevelsData[i]->Unlock = unlocked.count(static_cast<int>(i)) > 0;
    return d;
}

// ---- Opening the screen ----------------------------------------------------------------------

TEST_F(LevelSelection, ANewSaveOpensLevelOneAndOffersTheAdvertOnLevelTwo) {
    engine.time().timeScale = 0;  // left stopped by the level before
    ActivitySelection* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
    // The reached level counts as open, so UnlockActivity 0 still gives one button, and the advert
    // goes to the next one.
    EXPECT_EQ(Interactable(), FirstUnlocked(1));
    EXPECT_EQ(AdvertsOn(), std::vector<int>{1});
    ASSERT_NE(s->adButtonShown(), nullptr);
    EXPECT_TRUE(s->adButtonShown()->object().activeInHierarchy());
    EXPECT_FALSE(engine.FindByPath("Canvas/AdButton")->activeSelf()) << "the template stays hidden";
    // These lines start with the level number. Finding 0 but not 1 shows that the unlocking
    // stopped at the reached level.
    EXPECT_TRUE(engine.log().Contains("0Unlocked"));
    EXPECT_TRUE(engine.log().Contains("0Index"));
    EXPECT_FALSE(engine.log().Contains("1Index"));
    EXPECT_EQ(views, std::vector<std::string>{"Level Selection"});
}

TEST_F(LevelSelection, WithoutAnalyticsTheScreenViewIsOnlyLogged) {
    // No sink is set here, so the view can't reach the views list and must be looked for in the
    // log.
    ASSERT_NE(Open({}, nullptr, /*withAnalytics=*/false), nullptr);
    EXPECT_TRUE(engine.log().Contains("Screen view: Level Selection"));
}

// Buttons up to UnlockActivity follow the table entry at UnlockActivity, not their own.
TEST(LevelSelectionRecords, SavedRecordsUnlockTheirButtons) {
    struct Case {
        const char* name;
        int buttons;
        int unlockActivity;
        std::set<int> unlocked;
        int expectUnlocked;  // buttons 0..n-1
        std::vector<int> advertOn;
        const char* expectLine;  // a line the screen must log, or null
    };
    // With level 4 reached, entry 4 alone decides: unlocked, it opens buttons 0 to 4 even if
    // entries 0 to 3 are locked; locked, it opens none even if they are unlocked. The advert goes
    // on the first button still locked, so on 5 in the one case and 0 in the other, and nowhere
    // when all are open.
    const Case cases[] = {
        {"fourth level reached", 11, 4, {0, 1, 2, 3, 4}, 5, {5}, "4Index"},
        {"only the entry at the reached level", 11, 4, {4}, 5, {5}, nullptr},
        {"entry at the reached level locked", 11, 4, {0, 1, 2, 3}, 0, {0}, nullptr},
        {"every level", 11, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, {}, "10Index"},
        {"fewer buttons than levels",
         5,
         8,
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         5,
         {},
         "UnlockLevelsChecker: levels 5 to 8 have no button or table entry; skipped"},
        // A saved level that is not in the table is read as the first one.
        {"reached level past the table",
         11,
         25,
         {0},
         1,
         {1},
         "The save file's UnlockActivity 25 is out of range; using 0"},
        {"nothing reached", 11, -1, {0}, 1, {1}, "The save file's UnlockActivity -1 is out of range; using 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRun t;
        const GameData saved = SavedRecord(c.unlockActivity, c.unlocked);
        ASSERT_NE(t.Open({c.buttons, true}, &saved), nullptr);
        EXPECT_EQ(t.Interactable(), ScreenRun::FirstUnlocked(c.expectUnlocked, c.buttons));
        EXPECT_EQ(t.AdvertsOn(), c.advertOn);
        if (c.advertOn.empty()) {
            EXPECT_EQ(t.selection->adButtonShown(), nullptr);
            // With no locked button left, a repeated check must not put the advert anywhere.
            t.selection->CheckForLevelUnlock();
            EXPECT_TRUE(t.AdvertsOn().empty()) << "asking again adds nothing";
        }
        if (c.expectLine) {
            EXPECT_TRUE(t.engine.log().Contains(c.expectLine)) << c.expectLine;
        }
    }
}

// ---- The advert unlock -----------------------------------------------------------------------

TEST(LevelSelectionRuns, TheAdvertUnlockSavesTheLevelAndMovesTheAdvertOn) {
    struct Case {
        const char* name;
        bool pressAdvert;  // press the advert button on show, or call UnlockPetLevel directly
        int level;
    };
    // Level numbers count from 0 here, so index 1 is the player's level 2. The direct call skips
    // levels 1 and 2, which must open along with level 3: four buttons in all, with the advert
    // moving to index 4.
    const Case cases[] = {{"advert button pressed on level 2", true, 1}, {"unlock of level 4 called", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRun t;
        ActivitySelection* s = t.Open();
        ASSERT_NE(s, nullptr);
        // A Ref, because the press destroys this very button and the test then asks whether it is
        // gone.
        Ref<Button> first(s->adButtonShown());
        ASSERT_TRUE(first);
        // Clears what opening the screen logged, so the advert line checked below comes from this
        // unlock. The views list isn't cleared, which is why it still begins with "Level
        // Selection".
        t.engine.log().Clear();
        if (c.pressAdvert) first->onClick.Invoke();
        else s->UnlockPetLevel(c.level);
        t.engine.Frame(kDt);  // the old copy goes at the frame's end

        EXPECT_EQ(t.Interactable(), ScreenRun::FirstUnlocked(c.level + 1));
        EXPECT_FALSE(first) << "the pressed copy is destroyed";
        EXPECT_EQ(t.AdvertsOn(), std::vector<int>{c.level + 1});
        ASSERT_NE(s->adButtonShown(), nullptr);
        EXPECT_EQ(s->adButtonShown()->object().parent(), t.Levels()->children()[static_cast<size_t>(c.level + 1)]);

        // Reads the file again instead of trusting the record in memory; both are compared with
        // the new level.
        auto onDisk = SaveLoadData::LoadData(t.engine);
        ASSERT_NE(onDisk, nullptr);
        EXPECT_EQ(onDisk->UnlockActivity, c.level);
        EXPECT_TRUE(onDisk->m_LevelsData[static_cast<size_t>(c.level)]->Unlock);
        EXPECT_EQ(t.Dm().Data->UnlockActivity, c.level);
        EXPECT_TRUE(t.engine.log().Contains("Ads: show rewarded video"));
        EXPECT_EQ(t.views, (std::vector<std::string>{"Level Selection", "Press Video Ad Button To Unlock Level"}));
    }
}

TEST(LevelSelectionRuns, TheLevelIsSavedBeforeTheAdvertAndKeptWhateverTheAdvertDoes) {
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case& c : {Case{"advert shown", false}, Case{"advert fails", true}}) {
        SCOPED_TRACE(c.name);
        ScreenRun t;
        std::vector<int> seenOnDisk;
        // The layer is replaced before the screen opens, so the unlock can only reach the test's
        // own version.
        if (c.throws) t.engine.SetAds(std::make_unique<ThrowingAds>(t.engine.log()));
        else t.engine.SetAds(std::make_unique<DiskReadingAds>(t.engine, seenOnDisk));
        ActivitySelection* s = t.Open();
        ASSERT_NE(s, nullptr);
        s->UnlockPetLevel(6);
        if (c.throws) {
            // Reaching this line at all shows that the exception didn't leave UnlockPetLevel.
            EXPECT_TRUE(t.engine.log().Contains("No rewarded ads"));
        } else {
            EXPECT_EQ(seenOnDisk, std::vector<int>{6}) << "the advert was asked once, with the level already on disk";
        }
        EXPECT_EQ(SaveLoadData::LoadData(t.engine)->UnlockActivity, 6);
        EXPECT_EQ(t.Interactable(), ScreenRun::FirstUnlocked(7));
    }
}

TEST_F(LevelSelection, TheAdvertButtonStillWorksAfterTheScreenIsGone) {
    ActivitySelection* s = Open();
    ASSERT_NE(s, nullptr);
    // The copy hangs under a level button, not under the selection object, so it outlives the
    // component that made it.
    Ref<Button> advert(s->adButtonShown());
    ASSERT_TRUE(advert);
    // Destroys only the selection object; the canvas and the level buttons stay. The frame after
    // it lets the destruction take effect.
    engine.Destroy(&s->object());
    engine.Frame(kDt);
    ASSERT_FALSE(selection);
    advert->onClick.Invoke();  // nothing to call any more
    engine.Frame(kDt);
    EXPECT_EQ(Dm().Data->UnlockActivity, 0);
}

// A level is finished once a later one is unlocked; the reached level is the one being played.
TEST(LevelSelectionRecords, LevelButtonsShowALockOrATick) {
    struct Case {
        const char* name;
        int unlockActivity;
        std::set<int> unlocked;
        const char* marks;
    };
    // Levels below the reached one get a tick, the reached one no mark, and later ones a lock.
    // With level 5 reached and only entry 5 unlocked, that is five ticks, a dot and five locks. If
    // the reached entry is itself locked, all eleven show a lock, in step with the buttons, none
    // of which opens then.
    const Case cases[] = {
        {"fresh game", 0, {0}, ".LLLLLLLLLL"},
        {"three days done", 3, {0, 1, 2, 3}, "TTT.LLLLLLL"},
        {"days skipped by adverts", 5, {5}, "TTTTT.LLLLL"},
        {"all unlocked", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "TTTTTTTTTT."},
        {"reached level locked in the table", 4, {0, 1, 2, 3}, "LLLLLLLLLLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRun t;
        const GameData saved = SavedRecord(c.unlockActivity, c.unlocked);
        ASSERT_NE(t.Open({.icons = true}, &saved), nullptr);
        EXPECT_EQ(t.Marks(), c.marks);
    }
}

TEST(LevelSelectionRuns, TheAdvertUnlockMovesTheMarks) {
    ScreenRun t;
    const GameData saved = SavedRecord(2, {0, 1, 2});
    ActivitySelection* s = t.Open({.icons = true}, &saved);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(t.Marks(), "TT.LLLLLLLL");
    // No frame is run before the marks are read again, so they must change within the call itself.
    s->UnlockPetLevel(3);
    EXPECT_EQ(t.Marks(), "TTT.LLLLLLL");
}

// With a gate, the advert button asks first: only the right answer unlocks the day and shows the advert.
TEST(LevelSelectionRuns, TheAdvertUnlockWaitsForAGrownUp) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right answer" : "wrong answer");
        ScreenRun t;
        ActivitySelection* s = t.Open({.gate = true});
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->Gate.get(), nullptr);
        GrownUpGate& gate = *s->Gate;
        ASSERT_NE(s->adButtonShown(), nullptr);
        // Pressing the button, rather than calling UnlockPetLevel, is what goes through the gate.
        // Up to the answer, neither the record nor the advert layer may have been touched.
        s->adButtonShown()->onClick.Invoke();
        ASSERT_TRUE(gate.isOpen());
        EXPECT_TRUE(gate.Panel->activeSelf());
        EXPECT_EQ(t.Dm().Data->UnlockActivity, 0) << "nothing before the answer";
        EXPECT_FALSE(t.engine.log().ContainsSubstring("Ads:"));

        // The wrong answer is the choice after the right one. The remainder wraps the last choice
        // round to 0, so the index stays in range wherever the right answer was placed.
        gate.Answer(right ? gate.rightChoice() : (gate.rightChoice() + 1) % GrownUpGate::kChoices);
        t.engine.Frame(kDt);
        EXPECT_FALSE(gate.isOpen());
        EXPECT_FALSE(gate.Panel->activeSelf());
        EXPECT_EQ(t.Dm().Data->UnlockActivity, right ? 1 : 0);
        EXPECT_EQ(t.engine.log().ContainsSubstring("Ads: show rewarded video"), right);
        // A right answer moves the advert from level 1 to 2; a wrong one leaves it on 1, so it can
        // be tried again.
        EXPECT_EQ(t.AdvertsOn(), std::vector<int>{right ? 2 : 1});
    }
}

// ---- Bad indices and no record ---------------------------------------------------------------

TEST_F(LevelSelection, LevelsOutsideTheTableChangeNothing) {
    ActivitySelection* s = Open();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* name;
        void (*call)(ActivitySelection&);
        const char* line;
    };
    // The table ends at index 10, so 11 is the first value past it and -1 the first below. Lambdas
    // without captures convert to the plain function pointer in Case.
    const Case cases[] = {
        {"unlock -1", [](ActivitySelection& a) { a.UnlockPetLevel(-1); },
         "UnlockPetLevel: level -1 is not in the level table"},
        {"unlock 11", [](ActivitySelection& a) { a.UnlockPetLevel(11); },
         "UnlockPetLevel: level 11 is not in the level table"},
        {"select 11", [](ActivitySelection& a) { a.selectLevel(11); },
         "selectLevel: level 11 is not in the level table"},
        {"select -1", [](ActivitySelection& a) { a.selectLevel(-1); },
         "selectLevel: level -1 is not in the level table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one screen, so the log is cleared to keep a line from an earlier case
        // from counting for this one.
        engine.log().Clear();
        c.call(*s);
        // Runs past the one-second wait, so a load started by mistake would have shown itself
        // before the checks below.
        for (int i = 0; i < 70; ++i) engine.Frame(kDt);
        EXPECT_TRUE(engine.log().Contains(c.line));
        EXPECT_FALSE(engine.log().ContainsSubstring("Ads:"));
        ASSERT_NE(Dm().Data, nullptr);
        EXPECT_EQ(Dm().Data->UnlockActivity, 0);
        EXPECT_EQ(Dm().Data->Activity, 0);
        const auto saved = SaveLoadData::LoadData(engine);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->UnlockActivity, 0);
        EXPECT_EQ(Interactable(), FirstUnlocked(1));
        EXPECT_EQ(AdvertsOn(), std::vector<int>{1});
        EXPECT_EQ(s->RunningRoutines(), 0);
        const SceneObject* loading = engine.FindByPath("Canvas/Loading");
        ASSERT_NE(loading, nullptr);
        EXPECT_FALSE(loading->activeSelf());
        EXPECT_EQ(engine.activeScene()->name, "LevelSelection");
    }
    // Checked once after all the cases: the list holds just the view from opening, so no refused
    // unlock reported an advert press.
    EXPECT_EQ(views, std::vector<std::string>{"Level Selection"});
}

TEST_F(LevelSelection, WithoutARecordNothingIsUnlockedOrLoaded) {
    ActivitySelection* s = Open();
    ASSERT_NE(s, nullptr);
    // Removes the record while the screen stays up. The frame completes the destruction, and the
    // next check makes sure that no instance is left.
    engine.Destroy(&Dm().object());
    engine.Frame(kDt);
    ASSERT_EQ(DataManager::Instance(engine), nullptr);
    engine.log().Clear();
    s->UnlockPetLevel(3);
    s->selectLevel(3);
    s->UnlockLevelsChecker();
    EXPECT_TRUE(engine.log().Contains("UnlockPetLevel: there is no game record"));
    EXPECT_TRUE(engine.log().Contains("selectLevel: there is no game record"));
    EXPECT_TRUE(engine.log().Contains("UnlockLevelsChecker: there is no game record"));
    // The buttons and the advert stay as they were on opening; a missing record doesn't lock level
    // 0 again.
    EXPECT_EQ(Interactable(), FirstUnlocked(1));
    EXPECT_EQ(AdvertsOn(), std::vector<int>{1});
    EXPECT_EQ(s->RunningRoutines(), 0);
}

// ---- Loading a level -------------------------------------------------------------------------

TEST_F(LevelSelection, SelectingALevelWaitsASecondThenLoadsItsSceneWithTheBarFilling) {
    ActivitySelection* s = Open();
    ASSERT_NE(s, nullptr);
    Ref<Slider> bar(engine.FindByPath("Canvas/Loading/Bar")->GetComponent<Slider>());
    std::vector<float> barValues;
    // Added before the level is selected, so the first change of the bar is caught too.
    bar->valueListeners.AddListener([&](const float& v) { barValues.push_back(v); });

    s->selectLevel(5);  // a "Home" level
    EXPECT_EQ(Dm().Data->Activity, 5);
    EXPECT_TRUE(engine.FindByPath("Canvas/Loading")->activeSelf()) << "the panel shows at once";
    EXPECT_TRUE(engine.log().Contains("AudioMNGR.buttonClick: no aud_Source; skipped")) << "the click was played";

    int framesBeforeLoad = 0;
    // Counts frames until the scene manager starts loading. The cap of 120 ends the loop if no
    // load ever begins, and the range check below then fails.
    while (!engine.sceneManager().busy() && framesBeforeLoad < 120) {
        engine.Frame(kDt);
        ++framesBeforeLoad;
    }
    // One second is 60 frames. One frame either way is allowed, because 1/60 has no exact float
    // value and the summed time can cross the second a frame early or late.
    EXPECT_GE(framesBeforeLoad, 59);
    EXPECT_LE(framesBeforeLoad, 61);
    EXPECT_EQ(engine.activeScene()->name, "LevelSelection");

    for (int i = 0; i < 20 && engine.activeScene()->name != "Home"; ++i) engine.Frame(kDt);
    EXPECT_EQ(engine.activeScene()->name, "Home");
    EXPECT_NE(engine.FindByPath("HomeMarker"), nullptr);
    EXPECT_EQ(engine.FindByPath("Canvas"), nullptr) << "the selection screen was replaced";
    EXPECT_FALSE(selection);
    EXPECT_EQ(Dm().Data->Activity, 5) << "the record lives on into the level";

    // At least two values are needed, or the loop that checks for a strict rise would pass without
    // comparing anything.
    ASSERT_GE(barValues.size(), 2u);
    for (size_t i = 1; i < barValues.size(); ++i) EXPECT_GT(barValues[i], barValues[i - 1]);
    EXPECT_NEAR(barValues.back(), 1.0f, 1e-5f) << "progress 0.9 fills the bar";
}

TEST_F(LevelSelection, ADayWhoseSceneIsMissingGivesTheScreenBackWithAMessage) {
    ActivitySelection* s = Open(SceneSetup{}, nullptr);
    ASSERT_NE(s, nullptr);
    // Opens buttons 0 to 2, so that day 2 can be chosen.
    s->UnlockPetLevel(2);  // the advert badge: a day whose place is not built
    ASSERT_TRUE(Interactable()[2]);
    s->selectLevel(2);  // "City": no such scene here
    // Long enough for the wait to pass and the load to fail; the checks below look at the state
    // after that.
    for (int i = 0; i < 70; ++i) engine.Frame(kDt);
    EXPECT_EQ(engine.activeScene()->name, "LevelSelection");
    EXPECT_FALSE(engine.FindByPath("Canvas/Loading")->activeSelf());
    EXPECT_TRUE(engine.FindByPath("Canvas/Message")->activeSelf());
    EXPECT_EQ(engine.FindByPath("Canvas/Message/Text")->GetComponent<Text>()->text, "This day could not be loaded");
    EXPECT_TRUE(engine.log().ContainsSubstring("ActivitySelection: 'City' did not load (Scene 'City' was not found"));
    // The failed load doesn't take back the unlock: days 0 to 2 stay open.
    EXPECT_EQ(Interactable(), FirstUnlocked(3));

    // The buttons work again: another day loads.
    s->selectLevel(0);
    for (int i = 0; i < 90 && engine.activeScene()->name != "Home"; ++i) engine.Frame(kDt);
    EXPECT_EQ(engine.activeScene()->name, "Home");
}

TEST_F(LevelSelection, LoadingWithoutASoundManagerStillLoads) {
    ActivitySelection* s = Open({11, /*audio=*/false});
    ASSERT_NE(s, nullptr);
    // Goes straight to loading by scene name, without a level number.
    s->levelLoadSelection("Home");
    for (int i = 0; i < 90 && engine.activeScene()->name != "Home"; ++i) engine.Frame(kDt);
    EXPECT_EQ(engine.activeScene()->name, "Home");
    // With an audio object in the scene, a click would leave a warning naming AudioMNGR, so its
    // absence shows that the sound step was passed over.
    EXPECT_FALSE(engine.log().ContainsSubstring("AudioMNGR"));
}

// ---- Rating ----------------------------------------------------------------------------------

TEST(LevelSelectionRuns, RatingAsksForTheRatingPageAndLogsWhenItFails) {
    struct Case {
        const char* name;
        bool throws;
        const char* line;
    };
    // The default layer logs the request itself. When the layer throws, the line "Rating" has to
    // come from the screen, and the call must still return normally.
    for (const Case& c : {Case{"default layer", false, "Ads: show rating page"}, Case{"layer fails", true, "Rating"}}) {
        SCOPED_TRACE(c.name);
        ScreenRun t;
        if (c.throws) t.engine.SetAds(std::make_unique<ThrowingAds>(t.engine.log()));
        ActivitySelection* s = t.Open();
        ASSERT_NE(s, nullptr);
        s->Rating();
        EXPECT_TRUE(t.engine.log().Contains(c.line));
    }
}

// ---- Scene data ------------------------------------------------------------------------------

TEST(LevelSelectionTypes, RegistersTheScreenWithItsFieldsAndOperations) {
    // Installs the game types by itself, since this test needs no engine or scene.
    TypesFirst first;
    Registry().Install<LevelSelectionTypes>();  // a second time changes nothing
    const TypeInfo* info = Registry().Find("ActivitySelection");
    ASSERT_NE(info, nullptr);
    for (const char* f :
         {"ActivityParent", "loadingBar", "loadingPanel", "ImgMaterial", "AdButton", "MessagePanel", "MessageText"})
        EXPECT_NE(info->FindField(f), nullptr) << f;
    // These two names must not be found among the type's fields.
    EXPECT_EQ(info->FindField("btn1"), nullptr);
    EXPECT_EQ(info->FindField("btn2"), nullptr);
    struct Op {
        const char* name;
        ArgKind arg;
    };
    // Checks the argument kind along with the name, so an operation whose parameter changed type
    // fails here as well as one that was renamed.
    for (const Op& op : {Op{"UnlockLevelsChecker", ArgKind::None}, Op{"CheckForLevelUnlock", ArgKind::None},
                         Op{"UnlockPetLevel", ArgKind::Int}, Op{"selectLevel", ArgKind::Int},
                         Op{"levelLoadSelection", ArgKind::String}, Op{"Rating", ArgKind::None}}) {
        const OpInfo* o = info->FindOp(op.name);
        ASSERT_NE(o, nullptr) << op.name;
        EXPECT_EQ(o->arg, op.arg) << op.name;
    }
}

}  // namespace
}  // namespace kh
