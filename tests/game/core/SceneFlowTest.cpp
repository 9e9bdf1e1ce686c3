// The scene flow: splash to menu, the loading cover, the menu's loading display and buttons, leaving the
// menu, the back key, the fade-in, the gameplay starter, and the privacy page opened without a shell.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/PrefsStore.h"
#include "engine/input/Input.h"
#include "engine/scene/Ads.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/UrlOpener.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/UIManager.h"
#include "game/core/FadeInScene.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/core/MainMenu.h"
#include "game/core/SceneHandler.h"
#include "support/ScratchDir.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Every engine frame in these tests advances simulated time by this fixed step, so waits are
// counted in frames and do not depend on how fast the machine runs. Only the opener tests at the
// end also wait on real time, because they start real processes.
constexpr float kDt = 1.0f / 60;

// Records what the game asks of the ads layer, and throws on every call when told to.
class RecordingAds : public AdsLayer {
public:
    Lines calls;
    // Makes each call throw before it is recorded, so `calls` stays empty while this is set.
    bool fail = false;
    // Runs inside ShowInterstitial, before the call is recorded or made to fail, so a test can
    // look at the menu's state at the moment the advert is asked for.
    std::function<void()> onInterstitial;

    void ShowInterstitial() override {
        if (onInterstitial) onInterstitial();
        Note("interstitial");
    }
    void ShowRewardedVideo() override { Note("rewarded video"); }
    void ShowRatingPage() override { Note("rating page"); }
    void ShowMoreGames() override { Note("more games"); }
    void ShowTopBanner() override { Note("top banner"); }
    void ShowPanelBanners() override { Note("panel banners"); }
    void RemoveNativeBanner() override { Note("remove native banner"); }
    void RemoveStandardBanner() override { Note("remove standard banner"); }
    void PauseWhileInBackground() override { Note("pause while in background"); }

private:
    void Note(const char* what) {
        if (fail) throw std::runtime_error("ads layer down");
        calls.push_back(what);
    }
};

// The engine takes ownership of the sink through a unique_ptr. A test that wants to read `views`
// keeps a raw pointer taken before the move, which is good only while the engine holds that sink.
class RecordingSink : public AnalyticsSink {
public:
    Lines views;
    bool fail = false;
    void ScreenView(std::string_view name) override {
        if (fail) throw std::runtime_error("analytics down");
        // Copies the name into an owned string, since the view need not outlive the call.
        views.emplace_back(name);
    }
};

// A base class rather than a call in the fixture's constructor body: bases are built before
// members, so both sets of types are registered before the fixture's Engine member is constructed.
struct FlowTypesFirst {
    FlowTypesFirst() {
        UseGameTypes();
        test::UseTestTypes();
    }
};

constexpr const char* kSplash = R"({"objects": [{"name": "Splash", "components": [{"type": "splash"}]}]})";

// "Beside" is the control object: it carries no component and must still be active after the cover
// has hidden itself.
constexpr const char* kCover = R"({"objects": [
  {"name": "Cover", "components": [{"type": "load"}]},
  {"name": "Beside"}]})";

// The menu: loading panel (hidden) with its slider and label, and two panels, one closed by the back key.
constexpr const char* kMenu = R"({"objects": [
  {"id": "menu", "name": "Menu", "components": [
     {"type": "MainMenu", "fields": {"LoadingSlider": "#slider:Slider", "LoadingText": "#text:RichText",
                                     "Loading": "#loading", "PrivacyPolicyURL": "https://example.org/privacy",
                                     "MessagePanel": "#message", "MessageText": "#message:Text"}},
     {"type": "MainMenuIH"}]},
  {"id": "loading", "name": "Loading", "active": false, "children": [
     {"id": "slider", "name": "Slider", "components": [{"type": "UIRect"}, {"type": "Slider"}]},
     {"id": "text", "name": "Text", "components": [{"type": "UIRect"}, {"type": "RichText"}]}]},
  {"id": "message", "name": "Message", "active": false, "components": [{"type": "UIRect"}, {"type": "Text"}]},
  {"name": "Settings", "components": [{"type": "GoAwayAtEscapeKey"}]},
  {"name": "Shop"}]})";

constexpr const char* kLevel = R"({"objects": [{"name": "LevelRoot"}]})";

// The gameplay scene: its starter, the activity manager and one level-0 activity.
std::string Gameplay(const std::string& content) {
    // The content scene's name is spliced into the handler's SceneName field, so one template
    // serves both the content with a hub and the content without. The manager's list ties index 0
    // to the Activity component on "Act" through the "#act:Activity" reference.
    return R"({"objects": [
  {"name": "Handler", "components": [{"type": "SceneHandler", "fields": {"SceneName": ")" +
           content + R"("}}]},
  {"name": "Activities", "components": [{"type": "ActivityManager", "fields": {"Activity": [{"Index": 0, "Activity": "#act:Activity"}]}}]},
  {"id": "act", "name": "Act", "components": [{"type": "Activity", "fields": {"InitTasks": false}}]}]})";
}

// The two contents differ in whether a GameManager arrives with them, which is what the handler
// waits for before it starts the activity.
constexpr const char* kContentWithHub = R"({"objects": [{"name": "Hub", "components": [{"type": "GameManager"}]}]})";
constexpr const char* kContentWithoutHub = R"({"objects": [{"name": "Scenery"}]})";

class SceneFlow : public ::testing::Test, protected FlowTypesFirst {
protected:
    // Must stay declared before `engine`: the engine is built from content.options(), and with
    // members destroyed in reverse order it is gone before the content object is.
    test::TempContent content;
    Engine engine{content.options()};
    // Not owned; the engine holds the layer. Null until UseRecordingAds runs, and replaced by each
    // further call.
    RecordingAds* ads = nullptr;

    // The engine already exists when these scenes are written, so they only have to be in place
    // before the first Load. A test may add or overwrite scenes later in the same way.
    SceneFlow() {
        content.WriteScene("Splash", kSplash);
        content.WriteScene("Cover", kCover);
        content.WriteScene("MainMenu", kMenu);
        content.WriteScene("Level", kLevel);
        content.WriteScene("Gameplay", Gameplay("Content"));
        content.WriteScene("GameplayNoHub", Gameplay("NoHub"));
        content.WriteScene("Content", kContentWithHub);
        content.WriteScene("NoHub", kContentWithoutHub);
    }

    // The ASSERT leaves only this helper, not the test that called it: after a failed load the
    // test is marked failed but keeps running, so later lookups may return null.
    void Load(const std::string& name) {
        std::string error;
        ASSERT_NE(engine.sceneManager().LoadSceneNow(name, LoadMode::Single, &error), nullptr) << error;
    }
    // Rounds to the nearest whole frame instead of cutting off: 4.9 s gives 294 frames, 0.2 s
    // gives 12. Frames run one by one, so everything due in between happens in its usual order.
    void RunSeconds(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) engine.Frame(kDt);
    }
    // Installs a new recorder with an empty list. Tests call it after the menu's first frame, so
    // that only the calls made by the action under test are recorded. The pointer is taken before
    // the move, which would leave `a` null.
    RecordingAds& UseRecordingAds() {
        auto a = std::make_unique<RecordingAds>();
        ads = a.get();
        engine.SetAds(std::move(a));
        return *ads;
    }
    std::string ActiveSceneName() const { return engine.activeScene() ? engine.activeScene()->name : ""; }
    SceneObject* Find(const char* path) const { return engine.FindByPath(path); }
    // Looks the menu up anew on each call and gives null once its scene is gone. Tests that
    // dereference the result directly rely on the menu scene being loaded at that point.
    MainMenu* Menu() const {
        SceneObject* o = engine.FindByPath("Menu");
        return o ? o->GetComponent<MainMenu>() : nullptr;
    }
    bool Logged(std::string_view line) { return engine.log().Contains(line); }
};

// ---- Splash and loading cover -----------------------------------------------------------------

TEST_F(SceneFlow, SplashHandsOverToTheMainMenuAfterFiveSecondsWithTheScreenKeptOn) {
    // A value other than 1 is set before the load, so the check after the first frame proves that
    // the splash resets it.
    engine.time().timeScale = 0.25f;  // left over from a paused game
    Load("Splash");
    engine.Frame(kDt);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(engine.screen().sleepTimeout, Screen::kNeverSleep);

    // Brackets the five-second mark: with the frame above, 295 frames are about 4.92 s, still the
    // splash; 12 more make 307 frames, about 5.12 s, by which time the menu must be up.
    RunSeconds(4.9);
    EXPECT_EQ(ActiveSceneName(), "Splash");
    EXPECT_NE(Find("Splash"), nullptr);
    RunSeconds(0.2);
    EXPECT_EQ(ActiveSceneName(), "MainMenu");
    EXPECT_EQ(Find("Splash"), nullptr) << "the splash scene is replaced, not joined";
    EXPECT_NE(Menu(), nullptr);
    EXPECT_EQ(engine.scenes().size(), 1u);
}

TEST_F(SceneFlow, LoadingCoverHidesOnlyItselfAfterThreeSeconds) {
    Load("Cover");
    // 174 frames are 2.9 s, just short of the hide; the next 12 reach 3.1 s, just past it.
    RunSeconds(2.9);
    EXPECT_TRUE(Find("Cover")->activeSelf());
    RunSeconds(0.2);
    EXPECT_FALSE(Find("Cover")->activeSelf());
    EXPECT_TRUE(Find("Beside")->activeSelf());
}

// ---- The menu ---------------------------------------------------------------------------------

TEST_F(SceneFlow, MenuStartResetsTimeAndReportsItsScreenView) {
    // The sink goes in before the scene is loaded, because the menu reports its first view as it
    // starts.
    auto sink = std::make_unique<RecordingSink>();
    RecordingSink* views = sink.get();
    engine.SetAnalytics(std::move(sink));
    engine.time().timeScale = 0;
    Load("MainMenu");
    engine.Frame(kDt);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_TRUE(Logged("MainMenu"));
    EXPECT_EQ(views->views, Lines{"MainMenu"});

    Menu()->LogAnalytic("Shop");
    EXPECT_TRUE(Logged("Shop"));
    EXPECT_EQ(views->views, (Lines{"MainMenu", "Shop"}));
}

// No sink is set here, so the log line must not depend on one, and its absence must not count as a
// failure.
TEST_F(SceneFlow, MenuWithoutAnAnalyticsSinkStillLogsAndReportsNoError) {
    Load("MainMenu");
    engine.Frame(kDt);
    EXPECT_TRUE(Logged("MainMenu"));
    EXPECT_FALSE(Logged("Analytic Error"));
}

TEST_F(SceneFlow, LoadingDisplayShowsProgressAgainstNinetyPercent) {
    Load("MainMenu");
    engine.Frame(kDt);
    MainMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    struct Case {
        float progress;
        float slider;
        const char* text;
    };
    // The bar shows progress / 0.9 held within 0..1, and the label is that value as a rounded
    // percentage. For 0.6 this is 0.667, shown as "67%" and not "66%"; 0.95 would give 1.056 and
    // is held at 1, and -0.1 is held at 0.
    const Case cases[] = {
        {0.0f, 0.0f, "0%"},   {0.3f, 1.0f / 3, "33%"}, {0.45f, 0.5f, "50%"}, {0.6f, 2.0f / 3, "67%"},
        {0.9f, 1.0f, "100%"}, {0.95f, 1.0f, "100%"},   {1.0f, 1.0f, "100%"}, {-0.1f, 0.0f, "0%"},
    };
    for (const Case& c : cases) {
        menu->ShowProgress(c.progress);
        EXPECT_NEAR(menu->LoadingSlider->value, c.slider, 1e-5) << "progress " << c.progress;
        EXPECT_EQ(menu->LoadingText->text, c.text) << "progress " << c.progress;
    }
}

TEST_F(SceneFlow, SceneLoadAsksForTheInterstitialThenShowsTheLoadUntilTheLevelReplacesTheMenu) {
    Load("MainMenu");
    engine.Frame(kDt);
    RecordingAds& rec = UseRecordingAds();
    MainMenu* menu = Menu();
    // Both start as true so that the EXPECT_FALSE checks also fail if the advert hook is never
    // run.
    bool panelShownAtAdvert = true, loadStartedAtAdvert = true;
    rec.onInterstitial = [&] {
        panelShownAtAdvert = Find("Loading")->activeSelf();
        loadStartedAtAdvert = menu->loading() != nullptr;
    };
    engine.time().timeScale = 0.5f;  // the menu's loading leaves time alone

    // These handles turn false when the menu's scene is unloaded. The late system and the frame
    // loop below use `label` to notice that and stop reading the panel.
    Ref<Slider> slider = menu->LoadingSlider;
    Ref<RichText> label = menu->LoadingText;
    menu->SceneLoad("Level");
    EXPECT_EQ(rec.calls, Lines{"interstitial"});
    EXPECT_FALSE(panelShownAtAdvert);
    EXPECT_FALSE(loadStartedAtAdvert);
    EXPECT_TRUE(Find("Loading")->activeSelf());

    // What the label says as each frame's scripts finish, while the menu is still there.
    Lines shown{label->text};
    float lastValue = slider->value;
    // Captures the test's locals by reference, so no frame may run after they go out of scope.
    // Only changes of the label are stored, which keeps `shown` the same however many frames a
    // value stays up.
    engine.AddSystem(Phase::Late, [&](Engine& e) {
        if (!label) return;
        if (shown.back() != label->text) shown.push_back(label->text);
        EXPECT_GE(slider->value, lastValue);
        lastValue = slider->value;
        EXPECT_FLOAT_EQ(e.time().timeScale, 0.5f);
    });
    // Ends as soon as the level has replaced the menu; the limit of 20 frames keeps a load that
    // never finishes from hanging the test.
    for (int i = 0; i < 20 && label; ++i) engine.Frame(kDt);
    EXPECT_EQ(shown, (Lines{"0%", "33%", "67%", "100%"}));
    EXPECT_EQ(ActiveSceneName(), "Level");
    EXPECT_EQ(engine.scenes().size(), 1u);
    EXPECT_EQ(Menu(), nullptr);
}

TEST_F(SceneFlow, DefaultAdsLayerIsAskedForTheInterstitial) {
    Load("MainMenu");
    engine.Frame(kDt);
    Menu()->SceneLoad("Level");
    EXPECT_TRUE(Logged("Ads: show interstitial"));
}

TEST_F(SceneFlow, ASecondTapWhileLoadingDoesNotStartAnotherLoad) {
    Load("MainMenu");
    engine.Frame(kDt);
    RecordingAds& rec = UseRecordingAds();
    Menu()->SceneLoad("Level");
    engine.Frame(kDt);
    // The menu is still up one frame into the load. The single recorded interstitial shows that
    // the second call returns before it asks for an advert, not merely before it loads.
    Menu()->SceneLoad("Level");
    EXPECT_EQ(rec.calls, Lines{"interstitial"});
    RunSeconds(0.5);
    EXPECT_EQ(ActiveSceneName(), "Level");
    EXPECT_EQ(engine.scenes().size(), 1u);
}

TEST_F(SceneFlow, AMissingLevelGivesTheMenuBack) {
    Load("MainMenu");
    engine.Frame(kDt);
    Menu()->SceneLoad("NoSuchLevel");
    engine.Frame(kDt);
    // A failed load leaves the current scene in place, so the menu has to undo its own display:
    // the loading panel is hidden again and the message panel says what happened.
    EXPECT_EQ(ActiveSceneName(), "MainMenu");
    ASSERT_NE(Find("Loading"), nullptr);
    EXPECT_FALSE(Find("Loading")->activeSelf());
    EXPECT_TRUE(
        engine.log().ContainsSubstring("MainMenu: 'NoSuchLevel' did not load (Scene 'NoSuchLevel' was not found"));
    ASSERT_NE(Find("Message"), nullptr);
    EXPECT_TRUE(Find("Message")->activeSelf());
    EXPECT_EQ(Find("Message")->GetComponent<Text>()->text, "This screen could not be loaded");
}

TEST_F(SceneFlow, FailuresOfTheAdsLayerOrTheSinkAreLoggedAndTheMenuGoesOn) {
    Load("MainMenu");
    engine.Frame(kDt);
    UseRecordingAds().fail = true;
    auto sink = std::make_unique<RecordingSink>();
    sink->fail = true;
    engine.SetAnalytics(std::move(sink));

    struct Case {
        const char* what;
        std::function<void(MainMenu&)> press;
        const char* line;
    };
    const Case cases[] = {
        {"rating", [](MainMenu& m) { m.Rating(); }, "Rating"},
        {"more games", [](MainMenu& m) { m.MoreGames(); }, "More Games"},
        {"interstitial", [](MainMenu& m) { m.Adds(); }, "Ads Error"},
        {"analytics", [](MainMenu& m) { m.LogAnalytic("Settings"); }, "Analytic Error"},
    };
    for (const Case& c : cases) {
        // Cleared before each press, so the count of exactly one belongs to that press alone.
        engine.log().Clear();
        c.press(*Menu());
        EXPECT_EQ(engine.log().Count(c.line), 1u) << c.what;
    }
    // Reads the log left by the last table entry, so the analytics case must stay last in the
    // table.
    EXPECT_TRUE(Logged("Settings")) << "the screen name is logged before the sink is tried";

    // A failing advert does not stop the level from loading.
    engine.log().Clear();
    Menu()->SceneLoad("Level");
    EXPECT_TRUE(Logged("Ads Error"));
    RunSeconds(0.5);
    EXPECT_EQ(ActiveSceneName(), "Level");
}

TEST_F(SceneFlow, SetPrefStoresTheGameMode) {
    Load("MainMenu");
    // The 0 comes after a 2 so that a stale value would show, and the -1 default tells a stored 0
    // from a mode that was not stored.
    for (int mode : {2, 0, 1}) {
        Menu()->setPref(mode);
        EXPECT_EQ(engine.prefs().GetInt("Mode", -1), mode);
    }
}

TEST_F(SceneFlow, LeavingTheMenuShowsTheTopBannerOnlyForBannerSettingTwo) {
    struct Case {
        int banner;  // -1: never set
        Lines calls;
    };
    const Case cases[] = {
        {-1, {"pause while in background"}}, {0, {"pause while in background"}},
        {1, {"pause while in background"}},  {2, {"top banner", "pause while in background"}},
        {3, {"pause while in background"}},
    };
    for (const Case& c : cases) {
        // Removes the banner setting and the POP mark left by the previous round; otherwise the
        // "never set" case and the POP check could pass on old values.
        engine.prefs().DeleteAll();
        if (c.banner >= 0) engine.prefs().SetInt("banner", c.banner);
        Load("MainMenu");
        engine.Frame(kDt);
        RecordingAds& rec = UseRecordingAds();
        Load("Level");  // the menu goes away with its scene
        EXPECT_EQ(rec.calls, c.calls) << "banner " << c.banner;
        EXPECT_EQ(engine.prefs().GetInt("POP", 0), 1) << "banner " << c.banner;
    }
}

TEST_F(SceneFlow, LeavingTheMenuGoesOnWhenTheAdsLayerFails) {
    engine.prefs().SetInt("banner", 2);
    Load("MainMenu");
    engine.Frame(kDt);
    // Both banner setting 2's extra call and the background call would throw now. POP must still
    // be written and the level must still load.
    UseRecordingAds().fail = true;
    Load("Level");
    EXPECT_EQ(engine.prefs().GetInt("POP", 0), 1);
}

TEST_F(SceneFlow, ReleasingEscapeClosesOnlyThePanelThatListensForIt) {
    Load("MainMenu");
    Input& input = engine.Service<Input>();
    engine.Frame(kDt);

    input.SetKey(KeyCode::Escape, true);
    // Half a second with the key held shows that the panel reacts to the release and not to the
    // key being down.
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    EXPECT_TRUE(Find("Settings")->activeSelf()) << "holding the key does nothing";

    input.SetKey(KeyCode::Escape, false);
    engine.Frame(kDt);
    EXPECT_FALSE(Find("Settings")->activeSelf());
    EXPECT_TRUE(Find("Shop")->activeSelf());
    EXPECT_TRUE(Find("Menu")->activeSelf());

    // Reopened, it stays open until the next release.
    Find("Settings")->SetActive(true);
    // A frame with no new key event: the release that closed the panel must not count a second
    // time.
    engine.Frame(kDt);
    EXPECT_TRUE(Find("Settings")->activeSelf());
    // Press and release each get a frame of their own, so the input layer sees two separate
    // changes.
    input.SetKey(KeyCode::Escape, true);
    engine.Frame(kDt);
    input.SetKey(KeyCode::Escape, false);
    engine.Frame(kDt);
    EXPECT_FALSE(Find("Settings")->activeSelf());
}

// ---- Fade-in ----------------------------------------------------------------------------------

TEST_F(SceneFlow, FadeInSceneFadesFromBlackAtItsSpeedAfterASecond) {
    // The scene file is overwritten for each speed. Despite its name, the `timer` field acts as
    // the fade's speed in alpha per second: 1 takes one second to clear, 4 a quarter of a second.
    for (float speed : {1.0f, 4.0f}) {
        content.WriteScene("Faded", R"({"objects": [
          {"name": "Fader", "components": [{"type": "UIRect"}, {"type": "CanvasGroup"},
             {"type": "Fading", "fields": {"InitFromGameManager": false, "Fader": "#fader:CanvasGroup"}}], "id": "fader"},
          {"name": "Starter", "components": [{"type": "FadeInScene", "fields": {"timer": )" +
                                        std::to_string(speed) + "}}]}]}");
        Load("Faded");
        engine.Frame(kDt);
        CanvasGroup* group = Find("Fader")->GetComponent<CanvasGroup>();
        // Set to clear first, so the 1 checked below must come from Fade itself.
        group->alpha = 0;
        Find("Starter")->GetComponent<FadeInScene>()->Fade();
        EXPECT_FLOAT_EQ(group->alpha, 1) << "speed " << speed;
        EXPECT_TRUE(group->blocksRaycasts);

        // One second of full black, then half of the fade. At speed 4 that is 1.125 s, or 68
        // frames: 8 frames of fading take off about 0.53 and leave about 0.47, inside the 0.3 to
        // 0.7 window.
        RunSeconds(1 + 0.5 / speed);
        EXPECT_GT(group->alpha, 0.3f) << "speed " << speed;
        EXPECT_LT(group->alpha, 0.7f) << "speed " << speed;
        RunSeconds(0.5 / speed + 0.1);
        EXPECT_FLOAT_EQ(group->alpha, 0) << "speed " << speed;
        EXPECT_FALSE(group->blocksRaycasts);
    }
}

TEST_F(SceneFlow, FadeInSceneWithoutAFaderSaysSo) {
    content.WriteScene("Bare", R"({"objects": [{"name": "Starter", "components": [{"type": "FadeInScene"}]}]})");
    Load("Bare");
    Find("Starter")->GetComponent<FadeInScene>()->Fade();
    EXPECT_TRUE(engine.log().ContainsSubstring("FadeInScene: no Fading"));
}

// ---- The gameplay starter ---------------------------------------------------------------------

TEST_F(SceneFlow, GameplayAddsItsContentAndStartsTheActivityOnceTheHubIsThere) {
    Load("Gameplay");
    // Weak handles: a wrong load mode would take both away with their scene.
    Ref<SceneObject> act(Find("Act"));
    Ref<SceneHandler> handler(Find("Handler")->GetComponent<SceneHandler>());
    ASSERT_TRUE(act && handler);
    bool sawContentLoading = false;
    for (int i = 0; i < 30 && handler && !handler->activityStarted(); ++i) {
        // Sampled before the frame runs, to catch the stretch where the content load has begun but
        // its hub does not exist yet. Without such a moment, the order check below would prove
        // nothing.
        if (!Find("Hub") && handler->loading()) sawContentLoading = true;
        engine.Frame(kDt);
        if (act && act->activeSelf()) {
            EXPECT_NE(Find("Hub"), nullptr) << "started before the hub, frame " << i;
        }
    }
    ASSERT_TRUE(act && handler) << "the gameplay scene was unloaded";
    EXPECT_TRUE(sawContentLoading);
    EXPECT_TRUE(handler->activityStarted());
    EXPECT_TRUE(act->activeSelf());
    ASSERT_NE(ActivityManager::Instance(engine), nullptr);
    EXPECT_EQ(ActivityManager::Instance(engine)->currentActivity.get(), act->GetComponent<Activity>());
    ASSERT_EQ(engine.scenes().size(), 2u) << "the content joins the gameplay scene";
    EXPECT_EQ(engine.scenes()[0]->name, "Gameplay");
    EXPECT_EQ(engine.scenes()[1]->name, "Content");
    EXPECT_NE(Find("Hub"), nullptr);
}

TEST_F(SceneFlow, ContentWithoutAHubKeepsTheActivityWaitingForAsLongAsItTakes) {
    Load("GameplayNoHub");
    Ref<SceneHandler> handler(Find("Handler")->GetComponent<SceneHandler>());
    RunSeconds(10);
    ASSERT_TRUE(handler) << "the gameplay scene was unloaded";
    EXPECT_EQ(engine.scenes().size(), 2u);
    EXPECT_NE(Find("Scenery"), nullptr);
    EXPECT_FALSE(handler->activityStarted());
    EXPECT_FALSE(Find("Act")->activeSelf());
    // The wait is a routine that is still alive after ten seconds; it has neither timed out nor
    // ended without starting the activity.
    EXPECT_EQ(handler->RunningRoutines(), 1);

    // A hub made by hand, outside the content scene, satisfies the wait as well. Once the activity
    // has started the routine ends, so the count drops to 0.
    engine.CreateObject("LateHub")->AddComponent<GameManager>();
    engine.Frame(kDt);
    engine.Frame(kDt);
    EXPECT_TRUE(handler->activityStarted());
    EXPECT_TRUE(Find("Act")->activeSelf());
    EXPECT_EQ(handler->RunningRoutines(), 0);
}

TEST_F(SceneFlow, AHubThatIsNotInItsSlotIsStillFoundOnTheNextFrame) {
    Load("GameplayNoHub");
    Ref<SceneHandler> handler(Find("Handler")->GetComponent<SceneHandler>());
    // The handler is waiting already when the hubs come.
    for (int i = 0; i < 30 && handler && !(handler->loading() && handler->loading()->isDone()); ++i) engine.Frame(kDt);
    engine.Frame(kDt);
    ASSERT_TRUE(handler) << "the gameplay scene was unloaded";
    ASSERT_FALSE(handler->activityStarted());
    // The first hub takes the slot; once it is gone the slot points nowhere though another lives.
    SceneObject* first = engine.CreateObject("FirstHub");
    first->AddComponent<GameManager>();
    engine.CreateObject("SecondHub")->AddComponent<GameManager>();
    // Destroyed at once, so the slot is already stale when the next frame's search runs.
    engine.DestroyImmediate(first);
    engine.Frame(kDt);
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler->activityStarted()) << "the search runs every frame while waiting";
}

TEST_F(SceneFlow, GameplayLoadSceneGoesThroughTheHud) {
    Load("GameplayNoHub");
    SceneHandler* handler = Find("Handler")->GetComponent<SceneHandler>();
    // Without a UIManager there is nothing to carry out the load, so the request is only logged.
    // The same call succeeds once a HUD exists, which shows that it is looked up per call.
    handler->LoadScene("Level");
    EXPECT_TRUE(engine.log().ContainsSubstring("no UIManager"));

    UIManager* hud = engine.CreateObject("HUD")->AddComponent<UIManager>();
    handler->LoadScene("Level");
    ASSERT_NE(hud->loading(), nullptr);
    EXPECT_EQ(hud->loading()->sceneName(), "Level");
    RunSeconds(0.5);
    EXPECT_EQ(ActiveSceneName(), "Level");
}

// ---- The privacy page -------------------------------------------------------------------------

// A recorder standing in for the browser opener: writes each argument it gets on a line.
class OpenerRecorder {
public:
    // The script prints its own path and then each argument on a line of its own, so an address
    // that was split would show up as extra lines. The temporary stream closes at the end of its
    // statement, so the script is complete before it is made executable and run.
    OpenerRecorder() {
        script_ = dir_ + "/recorder.sh";
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << out() << "'\n";
        fs::permissions(script_, fs::perms::owner_all);
    }
    const std::string& script() const { return script_; }
    const std::string& dir() const { return dir_; }
    std::string out() const { return dir_ + "/argv.txt"; }
    bool wrote() const { return fs::exists(out()); }
    // Gives an empty string when the recorder has not run, because the stream then fails to open.
    std::string Written() const {
        std::ifstream in(out());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Clear() const {
        // The error_code overload does not throw.
        std::error_code ec;
        fs::remove(out(), ec);
    }

private:
    test::ScratchDir scratch_{"opener"};
    // Initialised from scratch_, so it must stay declared after it.
    const std::string dir_ = scratch_.path();
    std::string script_;
};

class PrivacyPolicy : public SceneFlow {
protected:
    OpenerRecorder recorder;
    // May bind here because the base class, and with it the engine, is already built.
    UrlOpener& opener = engine.Service<UrlOpener>();

    PrivacyPolicy() { opener.SetCommand(recorder.script()); }
    void SetUp() override {
        Load("MainMenu");
        engine.Frame(kDt);
    }
    // Overwrites the address that came from the scene, then takes the same route as the menu's
    // button.
    void OpenFromMenu(const std::string& address) {
        Menu()->PrivacyPolicyURL = address;
        Menu()->PrivacyPolicy();
    }
};

TEST_F(PrivacyPolicy, TheOpenerDefaultsToXdgOpen) {
    // A second engine is needed, as this fixture has already replaced the command on its own
    // opener.
    Engine fresh;
    EXPECT_EQ(fresh.Service<UrlOpener>().command(), "xdg-open");
}

TEST_F(PrivacyPolicy, WebAddressesReachTheOpenerAsOneArgumentUntouchedByAShell) {
    // A file that would exist only if a shell had expanded one of the `touch` addresses. They use
    // ${IFS} in place of a blank, because an address containing a space is refused before it
    // reaches the opener.
    const std::string marker = recorder.dir() + "/shell-ran";
    const std::string addresses[] = {
        "https://example.org/privacy",
        "http://example.org/privacy",
        "HTTPS://Example.org/Privacy",
        "https://example.org/p?a=1&b=2;c=3|d",
        "https://example.org/$(touch${IFS}" + marker + ")",
        "https://example.org/`touch${IFS}" + marker + "`",
        "https://example.org/'\"quoted\"'",
    };
    for (const std::string& address : addresses) {
        recorder.Clear();
        OpenFromMenu(address);
        // The opener runs as a separate process, so its output may be read only after it has
        // ended.
        ASSERT_TRUE(opener.WaitForAll(10)) << address;
        EXPECT_EQ(recorder.Written(), recorder.script() + "\n" + address + "\n");
        EXPECT_FALSE(fs::exists(marker)) << address;
    }
}

TEST_F(PrivacyPolicy, OtherSchemesAndUnsafeAddressesAreRefusedWithTheReason) {
    struct Case {
        std::string address;
        const char* reason;
    };
    // Each reason is a part of the logged line. The NUL case passes its length, 22, explicitly: 20
    // characters up to the last slash, the NUL and the x. Built from the bare literal, the string
    // would end at the NUL and become an acceptable address.
    const Case cases[] = {
        {"javascript:alert(1)", "only http:// and https://"},
        {"file:///etc/passwd", "only http:// and https://"},
        {"ftp://example.org/file", "only http:// and https://"},
        {"example.org", "only http:// and https://"},
        {"-https://example.org", "only http:// and https://"},
        {"https://example.org/a b", "space"},
        {"https://example.org/\n--new-window", "control character"},
        {"https://example.org/\tx", "control character"},
        {std::string("https://example.org/\0x", 22), "control character"},
        {"https://example.org/\x7f", "control character"},
        {"https://example.org/caf\xc3\xa9", "not plain ASCII"},
        {"", "empty"},
        {"https://", "no host"},
        {"https:///etc/passwd", "no host"},
        {"https://example.org/" + std::string(UrlOpener::kMaxAddressLength, 'a'), "longer than"},
    };
    for (const Case& c : cases) {
        engine.log().Clear();
        OpenFromMenu(c.address);
        EXPECT_EQ(opener.running(), 0u) << c.address;
        EXPECT_TRUE(engine.log().ContainsSubstring(c.reason)) << c.address;
        EXPECT_TRUE(engine.log().ContainsSubstring("refused")) << c.address;
    }
    // Gives a process that was started by mistake time to leave its trace before the file is
    // checked.
    opener.WaitForAll(1);
    EXPECT_FALSE(recorder.wrote());
}

TEST_F(PrivacyPolicy, HeadlessRunsOnlyLogAllowedAddresses) {
    opener.SetLogOnly(true);
    OpenFromMenu("https://example.org/privacy");
    EXPECT_EQ(opener.running(), 0u);
    EXPECT_TRUE(engine.log().Contains("Opening https://example.org/privacy (headless: not opened)"));
    engine.log().Clear();
    // Log-only mode still checks the address first: a refused one is reported as refused, not as
    // opened.
    OpenFromMenu("file:///etc/passwd");
    EXPECT_TRUE(engine.log().ContainsSubstring("refused"));
    opener.WaitForAll(1);
    EXPECT_FALSE(recorder.wrote());
}

TEST_F(PrivacyPolicy, AMissingOpenerIsLogged) {
    // Three ways of not finding a program: a full path to no file, a bare name to be searched for,
    // and an empty command. Each must be known by the time the call returns, with nothing left
    // running.
    for (const std::string& command :
         {recorder.dir() + "/no-such-opener", std::string("kinhold-no-such-opener"), std::string()}) {
        engine.log().Clear();
        opener.SetCommand(command);
        Menu()->PrivacyPolicy();
        EXPECT_EQ(opener.running(), 0u) << command;
        bool error = false;
        // The level is checked along with the text, so an ordinary line about opening an address
        // does not count.
        for (const LogLine& l : engine.log().Lines())
            error |= l.level == LogLevel::Error && l.text.find("Open address") != std::string::npos;
        EXPECT_TRUE(error) << command;
    }
}

TEST_F(PrivacyPolicy, TheFrameDoesNotWaitForTheOpenerAndReapsItLater) {
    const std::string slow = recorder.dir() + "/slow.sh";
    // Sleeps for longer than the 500 ms limit below, so a call that waited for it would be caught.
    // The exit status 3 is there to be found in the log later.
    std::ofstream(slow) << "#!/bin/sh\nsleep 1\nexit 3\n";
    fs::permissions(slow, fs::perms::owner_all);
    opener.SetCommand(slow);

    const auto start = std::chrono::steady_clock::now();
    Menu()->PrivacyPolicy();
    engine.Frame(kDt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(opener.running(), 1u);

    // Frames go on; one of them collects the finished opener.
    const auto deadline = start + std::chrono::seconds(10);
    // The child runs on real time while Frame only advances simulated time, so the loop really
    // sleeps between frames. The deadline ends the test if the child is never collected.
    while (opener.running() > 0 && std::chrono::steady_clock::now() < deadline) {
        engine.Frame(kDt);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(opener.running(), 0u);
    EXPECT_TRUE(engine.log().ContainsSubstring("exited with status 3"));
}

}  // namespace
}  // namespace kh
