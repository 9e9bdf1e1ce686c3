// The gameplay hub: its three lists, the walking/driving switch, placing, fading and the ad wrappers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene/Ads.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"

namespace kh {
namespace {

// One frame at 60 per second, so frame counts in these tests convert directly: 60 frames are one
// second.
constexpr float kDt = 1.0f / 60;

// A per-frame script that joins the hub's list while enabled; it can act during its own call.
class Ticker : public Script, public IUpdateOptimizer {
public:
    int ticks = 0;
    std::function<void()> onTick;
    // Registration follows the enabled state through this pair, so the list holds the script just
    // while it is enabled.
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }
    // An entry is identified by the method and the object together; RemoveUpdate must name the
    // same pair to find it.
    void AddUpdate() override { GameManager::Instance(engine())->m_TickUpdate.Add<&Ticker::TickUpdate>(this); }
    void RemoveUpdate() override { GameManager::Instance(engine())->m_TickUpdate.Remove<&Ticker::TickUpdate>(this); }
    void TickUpdate() override {
        ++ticks;
        if (auto run = onTick) run();  // a copy: the action may clear itself
    }
};

// Initialised through the hub, recording the order in which Init calls arrive.
class InitProbe : public Script {
public:
    // The list is static and outlives a single test, so a test has to clear it before using it.
    static std::vector<std::string>& Order() {
        static std::vector<std::string> order;
        return order;
    }
    // Registers on creation and does not unregister. The hub must already exist, because it is
    // looked up here.
    void OnCreate() override { GameManager::Instance(engine())->m_InitAllBehavior.Add<&InitProbe::Init>(this); }
    void Init() { Order().push_back(object().name); }
};

class GameManagerTest : public ::testing::Test {
protected:
    // The hub is created before any Ticker or InitProbe can be added, since those look it up as
    // they register. The scene starts in the walking state, with the player active and the car
    // inactive.
    GameManagerTest() {
        UseGameTypes();
        hub = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        SceneObject* player = engine.CreateObject("Player");
        hub->Player = Ref<Animator>(player->AddComponent<Animator>());
        car = engine.CreateObject("Car");
        car->SetActive(false);
        hub->Car = Ref<SceneObject>(car);
        // The order matters: Boy, Girl and Mother are entries 0, 1 and 2, matching the three flags
        // of NPCCarStatus.
        for (const char* n : {"Boy", "Girl", "Mother"})
            hub->CarNPCs.push_back(Ref<SceneObject>(engine.CreateObject(n)));
    }
    Ticker* AddTicker(const char* name) { return engine.CreateObject(name)->AddComponent<Ticker>(); }
    SceneObject& player() { return hub->Player->object(); }

    Engine engine;
    GameManager* hub = nullptr;
    SceneObject* car = nullptr;
};

TEST_F(GameManagerTest, ListsAreAbsentUntilSomethingRegisters) {
    EXPECT_FALSE(hub->m_TickUpdate.present());
    EXPECT_FALSE(hub->m_FixedTickUpdate.present());
    for (int i = 0; i < 5; ++i) engine.Frame(kDt);  // nothing to call, nothing breaks
    Ticker* t = AddTicker("T");
    EXPECT_TRUE(hub->m_TickUpdate.present());
    engine.Frame(kDt);
    EXPECT_EQ(t->ticks, 1);
}

// Leaves and rejoins both ways, through the script's own switch and through its object's. With no
// removals, three registrations over three frames would give 9 ticks instead of 3.
TEST_F(GameManagerTest, EnableDisableEnableRegistersOnce) {
    Ticker* t = AddTicker("T");
    t->SetEnabled(false);
    t->SetEnabled(true);
    t->object().SetActive(false);
    t->object().SetActive(true);
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    EXPECT_EQ(t->ticks, 3);
    EXPECT_EQ(hub->m_TickUpdate.size(), 1u);
    t->SetEnabled(false);
    engine.Frame(kDt);
    EXPECT_EQ(t->ticks, 3);  // a disabled script gets no call
    // Removing the last entry makes the list absent again, not merely empty.
    EXPECT_FALSE(hub->m_TickUpdate.present());
}

TEST_F(GameManagerTest, ChangesDuringADispatchWaitForTheNextOne) {
    Ticker* a = AddTicker("A");
    Ticker* b = AddTicker("B");
    Ticker* c = nullptr;
    // A leaves, takes B out and brings C in, all during the same dispatch.
    a->onTick = [&] {
        // Cleared first so that the action runs a single time.
        a->onTick = nullptr;
        a->SetEnabled(false);
        b->SetEnabled(false);
        // C registers at once, but the running dispatch does not reach it, so its count is still 0
        // after this frame.
        c = AddTicker("C");
    };
    engine.Frame(kDt);
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(b->ticks, 1);  // the running dispatch went over the list as it began
    EXPECT_EQ(c->ticks, 0);
    // By now A and B have left the list, and C gets its first call.
    engine.Frame(kDt);
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(b->ticks, 1);
    EXPECT_EQ(c->ticks, 1);
}

TEST_F(GameManagerTest, InitialisationRunsOnceInRegistrationOrderAndCapsTheFrameRate) {
    InitProbe::Order().clear();
    engine.CreateObject("First")->AddComponent<InitProbe>();
    engine.CreateObject("Second")->AddComponent<InitProbe>();
    // Three frames, so an initialisation repeated per frame would list the names more than once.
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    EXPECT_EQ(InitProbe::Order(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(engine.time().targetFrameRate, 60);
}

TEST_F(GameManagerTest, DrivingAndBackRestoresTheWalkingState) {
    hub->PlayerControlsStatus(true);
    EXPECT_FALSE(player().activeSelf());
    EXPECT_TRUE(car->activeSelf());
    hub->PlayerControlsStatus(false);
    EXPECT_TRUE(player().activeSelf());
    EXPECT_FALSE(car->activeSelf());
}

TEST_F(GameManagerTest, PlacesThePlayerAndTheCarAtATarget) {
    SceneObject* spot = engine.CreateObject("Spot");
    spot->transform().SetPosition({3, 1, -2});
    // A quarter turn about the vertical axis makes the target face +X, which the dot product below
    // confirms: it is 1 just when the two unit directions agree. The car is placed while still
    // inactive.
    spot->transform().SetEulerAngles({0, 90, 0});
    hub->SetPlayerPosition(Ref<SceneObject>(spot));
    hub->SetCarPosition(Ref<SceneObject>(spot));
    for (SceneObject* o : {&player(), car}) {
        EXPECT_NEAR(glm::distance(o->transform().position(), Vec3(3, 1, -2)), 0, 1e-5f);
        EXPECT_NEAR(glm::dot(o->transform().forward(), Vec3(1, 0, 0)), 1, 1e-5f);
    }
    hub->SetPlayerPosition(nullptr);  // no target: nothing moves
    EXPECT_NEAR(glm::distance(player().transform().position(), Vec3(3, 1, -2)), 0, 1e-5f);
}

TEST_F(GameManagerTest, PassengersFollowTheirFlags) {
    hub->NPCCarStatus(true, true, false);
    EXPECT_TRUE(hub->CarNPCs[0]->activeSelf());
    EXPECT_TRUE(hub->CarNPCs[1]->activeSelf());
    EXPECT_FALSE(hub->CarNPCs[2]->activeSelf());
    // Removes entry 2, the one whose flag is set next. The remaining entries must still get their
    // flags, and the gap is reported in the log.
    hub->CarNPCs.pop_back();  // a scene with only two passengers logs and goes on
    hub->NPCCarStatus(false, false, true);
    EXPECT_FALSE(hub->CarNPCs[0]->activeSelf());
    EXPECT_TRUE(engine.log().ContainsSubstring("CarNPCs has no entry 2"));
}

TEST_F(GameManagerTest, TimeScaleAndAnalyticsLines) {
    hub->TimeScale(0.5f);
    engine.Frame(kDt);
    // Half speed turns a step of 1/60 second into 1/120.
    EXPECT_NEAR(engine.time().deltaTime, kDt * 0.5f, 1e-7f);
    hub->LogAnalytic("Level 3 Activity Start");
    EXPECT_TRUE(engine.log().Contains("Level 3 Activity Start"));
}

class BrokenAds : public LoggingAdsLayer {
public:
    using LoggingAdsLayer::LoggingAdsLayer;
    void ShowInterstitial() override { throw std::runtime_error("offline"); }
    // An int is not a std::exception, so a wrapper catching just that type would let it through.
    // The rewarded wrapper has to catch everything.
    void ShowRewardedVideo() override { throw 42; }
};

TEST_F(GameManagerTest, AdvertFailuresAreSwallowedWithTheirLine) {
    hub->PauseAds();
    hub->RewardedAds();
    EXPECT_TRUE(engine.log().Contains("Ads: show interstitial"));
    EXPECT_TRUE(engine.log().Contains("Ads: show rewarded video"));
    // The first two calls went to a working layer; from here the same wrappers meet one that
    // throws, and must log their line and return.
    engine.SetAds(std::make_unique<BrokenAds>(engine.log()));
    hub->PauseAds();
    hub->RewardedAds();
    EXPECT_TRUE(engine.log().Contains("No pause ads"));
    EXPECT_TRUE(engine.log().Contains("No rewarded ads"));
}

// The fader needs its overlay group; the hub initialises it.
class FadingTest : public GameManagerTest {
protected:
    // The base fixture's constructor has already run, so the hub exists when the Fading component
    // is added.
    FadingTest() {
        SceneObject* overlay = engine.CreateObject("Overlay");
        group = overlay->AddComponent<CanvasGroup>();
        SceneObject* f = engine.CreateObject("Fader");
        fader = f->AddComponent<Fading>();
        fader->Fader = Ref<CanvasGroup>(group);
        fader->OnFadeEnd.AddListener([this] { ++ends; });
    }
    CanvasGroup* group = nullptr;
    Fading* fader = nullptr;
    int ends = 0;
};

TEST_F(FadingTest, AFadeWaitsThenRunsToItsTargetAndStopsBlocking) {
    // A start value that is neither end of the fade, to show that DoFading sets alpha to the
    // mode's own start at once, before the wait.
    group->alpha = 0.3f;
    fader->DoFading(FadingMode::FadeOut, 1, 1);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->blocksRaycasts);
    for (int i = 0; i < 59; ++i) engine.Frame(kDt);  // the wait: one second is 60 frames
    EXPECT_EQ(group->alpha, 1.0f);
    int frames = 0;
    // The limit keeps a fade that never ends from hanging the test; it would fail the frame count
    // instead.
    while (ends == 0 && frames < 200) {
        engine.Frame(kDt);
        ++frames;
    }
    EXPECT_NEAR(frames, 61, 2);  // one second at speed 1, plus the frame that notices
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_TRUE(group->object().activeSelf());
    // Half a second more, to show that the end event does not fire again.
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    EXPECT_EQ(ends, 1);
}

TEST_F(FadingTest, ARestartAbandonsTheRunningFade) {
    // Speed 2 without a wait: ten frames take off about 10 * 2 / 60 = 0.33, leaving alpha near
    // 0.67, clearly in the middle of the fade.
    fader->DoFading(FadingMode::FadeOut, 2, 0);
    for (int i = 0; i < 10; ++i) engine.Frame(kDt);
    ASSERT_GT(group->alpha, 0.0f);
    ASSERT_LT(group->alpha, 1.0f);
    fader->DoFading(FadingMode::FadeIn, 2, 0);
    EXPECT_EQ(group->alpha, 0.0f);  // the new mode's start
    // Two seconds, where a fade at speed 2 needs about half of one. If the first fade were still
    // running, it would have ended too and the count would be 2.
    for (int i = 0; i < 120; ++i) engine.Frame(kDt);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(ends, 1);  // the abandoned fade never ended
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(FadingTest, FadeOutOnLoadRunsFromTheHubsInitialisation) {
    // Has to be set before the first frame, because that is when the hub runs its initialisation
    // list.
    fader->FadeOutOnLoad = true;
    engine.Frame(kDt);  // the hub starts and runs its list
    EXPECT_EQ(fader->RunningRoutines(), 1);
    EXPECT_EQ(group->alpha, 1.0f);
}

TEST_F(FadingTest, PlayerStatusZeroHidesThePlayerForOneFrameWhileTheFadeRuns) {
    engine.Frame(kDt);
    hub->PlayerStatus(0);
    EXPECT_FALSE(player().activeSelf());
    EXPECT_EQ(group->alpha, 1.0f);
    // Even with a delay of zero the player comes back on the next frame, not within the call.
    engine.Frame(kDt);
    EXPECT_TRUE(player().activeSelf());
    EXPECT_EQ(group->alpha, 1.0f);  // still waiting out its second
    EXPECT_TRUE(group->blocksRaycasts);

    hub->PlayerStatus(0.5f);
    // Half a second is 30 frames, so the player is still hidden after 29 and returns on the one
    // after.
    for (int i = 0; i < 29; ++i) engine.Frame(kDt);
    EXPECT_FALSE(player().activeSelf());
    engine.Frame(kDt);
    EXPECT_TRUE(player().activeSelf());
}

}  // namespace
}  // namespace kh
