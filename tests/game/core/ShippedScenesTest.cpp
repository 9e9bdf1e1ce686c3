// The shipped scenes as a player meets them: level buttons from a new save, the advert unlock, the
// back key on the menu, and the Home camera rig's hit.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/Button.h"
#include "game/activities/ActivitySelection.h"
#include "game/core/GameTypes.h"
#include "game/core/GrownUpGate.h"
#include "game/core/SaveLoadData.h"
#include "game/world/CameraManager.h"
#include "game/world/CameraShaker.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

// Runs the shipped scenes through a real engine: each fixture test loads a scene, presses buttons
// or keys, steps frames of kDt and then reads the state of scene objects, the log or the save.
// Load goes through Splash first, so that the data manager is there for the scene under test. The
// saves go to a scratch folder instead of a player's data. Actions are followed by at least one
// frame before their result is checked. The lens test at the end needs no save and builds its own
// engine.
constexpr float kDt = 1.0f / 60;

class ShippedScene : public ::testing::Test {
protected:
    // The options are built in a lambda so that UseGameTypes runs before the Engine is
    // constructed, and so that they can read the scratch folder's path.
    ShippedScene()
        : engine([this] {
              UseGameTypes();
              Engine::Options o;
              o.dataFolder = data.path();
              o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
              return o;
          }()) {}
    // The assertions return from Load alone, so a test goes on after a failed load. The closing
    // frame lets the new scene run once before the test looks at it.
    void Load(const char* scene) {
        std::string error;
        // The splash brings the data manager, which stays for every later scene.
        ASSERT_NE(engine.sceneManager().LoadSceneNow("Splash", LoadMode::Single, &error), nullptr) << error;
        ASSERT_NE(engine.sceneManager().LoadSceneNow(scene, LoadMode::Single, &error), nullptr) << error;
        engine.Frame(kDt);
    }
    // One flag per child of Levels, in child order. Each child must carry a Button, as the
    // component is used without a check.
    std::vector<bool> Interactable() {
        std::vector<bool> out;
        for (SceneObject* b : engine.FindByPath("LevelCanvas/Levels")->children())
            out.push_back(b->GetComponent<Button>()->interactable);
        return out;
    }
    // Which level button holds the advert-unlock button, or -1.
    int AdButtonOn() {
        SceneObject* levels = engine.FindByPath("LevelCanvas/Levels");
        // The lowest level index wins, and an AdButton that is no longer alive does not count.
        for (int i = 0; i < levels->childCount(); ++i)
            for (SceneObject* c : levels->GetChild(i)->children())
                if (c->name == "AdButton" && c->alive()) return i;
        return -1;
    }

    // Declared before the engine because the engine's options take its path: members are
    // constructed in this order and destroyed in reverse, so the folder outlasts the engine.
    test::ScratchDir data{"shipped"};
    Engine engine;
};

TEST_F(ShippedScene, ANewSaveOffersTheFirstLevelAndAnAdvertUnlockOnTheSecond) {
    Load("LevelSelection");
    // Comparing whole vectors also pins the number of level buttons at 11, not just which of them
    // can be pressed.
    std::vector<bool> expected(11, false);
    expected[0] = true;
    EXPECT_EQ(Interactable(), expected);
    EXPECT_EQ(AdButtonOn(), 1);

    auto* selection = engine.FindObjectOfType<ActivitySelection>();
    ASSERT_NE(selection->adButtonShown(), nullptr);
    selection->adButtonShown()->Press();
    engine.Frame(kDt);
    EXPECT_EQ(Interactable(), expected) << "a grown-up answers first";
    GrownUpGate* gate = engine.FindObjectOfType<GrownUpGate>();
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->isOpen());
    // The gate is asked which choice is right, so the test does not depend on the question shown.
    engine.FindByPath("LevelCanvas/GrownUpGate/Panel/Dialog/Choice" + std::to_string(gate->rightChoice()))
        ->GetComponent<Button>()
        ->Press();
    engine.Frame(kDt);
    expected[1] = true;
    EXPECT_EQ(Interactable(), expected);
    EXPECT_EQ(AdButtonOn(), 2);  // moved on to the next locked level
    // The unlock must reach the saved record as well as the buttons. Indexes start at 0, so
    // UnlockActivity 1 is the second level, the same one as expected[1].
    auto saved = SaveLoadData::LoadData(engine);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->UnlockActivity, 1);
    EXPECT_TRUE(saved->m_LevelsData[1]->Unlock);
}

TEST_F(ShippedScene, TheBackKeyClosesOnlyThePrivacyPanel) {
    Load("MainMenu");
    // 200 frames of 1/60 s are about 3.3 seconds of game time, enough for the overlay to go; the
    // next line makes sure of it.
    for (int i = 0; i < 200; ++i) engine.Frame(kDt);  // the key does nothing while the start-up overlay shows
    ASSERT_FALSE(engine.FindByPath("MenuCanvas/StartOverlay")->activeSelf());
    SceneObject* panel = engine.FindByPath("MenuCanvas/PrivacyPanel");
    ASSERT_NE(panel, nullptr);
    engine.FindByPath("MenuCanvas/Privacy")->GetComponent<Button>()->Press();
    EXPECT_TRUE(panel->activeSelf());
    Input& input = engine.Service<Input>();
    input.SetKey(KeyCode::Escape, true);
    // The panel stays open through ten held frames and closes in the frame after the release, so
    // it is the release that counts as the press.
    for (int i = 0; i < 10; ++i) engine.Frame(kDt);
    EXPECT_TRUE(panel->activeSelf()) << "holding the key does nothing";
    input.SetKey(KeyCode::Escape, false);
    engine.Frame(kDt);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(engine.FindByPath("MenuCanvas/QuitQuestion")->activeSelf()) << "one press closes one thing";
    EXPECT_TRUE(engine.FindByPath("MenuCanvas")->activeSelf());
    EXPECT_TRUE(engine.FindByPath("MenuCanvas/Play")->activeSelf());
}

// Everything on the menu that leaves the game waits for a grown-up's answer, and runs once on the right one.
TEST_F(ShippedScene, TheMenuAsksAGrownUpBeforeLeavingTheGame) {
    struct Case {
        const char* button;
        const char* line;  // what the action logs
    };
    const Case cases[] = {
        {"MenuCanvas/Rate", "Ads: show rating page"},
        {"MenuCanvas/MoreGames", "Ads: show more games"},
        {"MenuCanvas/PrivacyPanel/Read", "Opening https://example.com/kinhold/privacy (headless: not opened)"},
    };
    Load("MainMenu");
    // Log-only keeps the test from opening a browser; the logged line is then the evidence that
    // the action ran.
    engine.Service<UrlOpener>().SetLogOnly(true);
    // Read sits inside the privacy panel, so the panel is opened here for the third case.
    engine.FindByPath("MenuCanvas/PrivacyPanel")->SetActive(true);
    GrownUpGate* gate = engine.FindObjectOfType<GrownUpGate>();
    ASSERT_NE(gate, nullptr);
    const auto press = [&](const std::string& path) {
        SceneObject* o = engine.FindByPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<Button>()->Press();
        engine.Frame(kDt);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The wrong answer comes first, and the log is cleared on each pass, so a line found after
        // the right answer cannot be left over from an earlier one.
        for (const bool right : {false, true}) {
            engine.log().Clear();
            press(c.button);
            ASSERT_TRUE(gate->isOpen());
            EXPECT_FALSE(engine.log().Contains(c.line)) << "nothing before the answer";
            // The next choice, wrapping round, is a wrong one: with three choices and 2 as the
            // right one, (2 + 1) % 3 gives 0.
            const int choice = right ? gate->rightChoice() : (gate->rightChoice() + 1) % GrownUpGate::kChoices;
            press("MenuCanvas/GrownUpGate/Panel/Dialog/Choice" + std::to_string(choice));
            EXPECT_FALSE(gate->isOpen());
            EXPECT_EQ(engine.log().Contains(c.line), right);
        }
        // Closing the gate without an answer must hide its panel too, and the gate must open again
        // after an earlier right answer.
        press(c.button);
        press("MenuCanvas/GrownUpGate/Panel/Dialog/Close");
        EXPECT_FALSE(gate->isOpen());
        EXPECT_FALSE(engine.FindByPath("MenuCanvas/GrownUpGate/Panel")->activeSelf());
    }
}

// The Home camera rig: a camera hit plays "HitCamera" on the orbit camera, whose state jolts its
// shaker for a moment, and the rings settle back to their idle sway.
TEST_F(ShippedScene, ACameraHitInHomeShakesTheOrbitCameraBriefly) {
    Load("Home");
    auto* cm = CameraManager::Instance(engine);
    ASSERT_NE(cm, nullptr);
    OrbitCamera* orbit = cm->MainCamera.get();
    ASSERT_NE(orbit, nullptr);
    auto* shaker = orbit->object().GetComponent<CameraShaker>();
    ASSERT_NE(shaker, nullptr);
    // A few frames let the rig reach its idle values, which are the baseline for the shake.
    for (int i = 0; i < 5; ++i) engine.Frame(kDt);
    ASSERT_FLOAT_EQ(orbit->middleRig.noise.amplitudeGain, shaker->IdleAmplitude);

    cm->Shake();
    // Three frames are 0.05 s, so the shake must already be at full strength on all three rings by
    // then.
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    for (int rig = 0; rig < 3; ++rig) {
        EXPECT_FLOAT_EQ(orbit->Rig(rig)->noise.amplitudeGain, shaker->DefaultShakeAmplitude) << "rig " << rig;
        EXPECT_FLOAT_EQ(orbit->Rig(rig)->noise.frequencyGain, shaker->DefaultShakeFrequency) << "rig " << rig;
    }
    // By now 33 frames, or 0.55 s, have passed since the hit. The gains must be back at the idle
    // values themselves, not just close to them.
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    for (int rig = 0; rig < 3; ++rig) {
        EXPECT_FLOAT_EQ(orbit->Rig(rig)->noise.amplitudeGain, shaker->IdleAmplitude) << "rig " << rig;
        EXPECT_FLOAT_EQ(orbit->Rig(rig)->noise.frequencyGain, shaker->IdleFrequency) << "rig " << rig;
    }
}

// The scenes are loaded directly, without Splash, and no frame is run, so the lens values are
// those the camera has straight after loading.
TEST(Camera, TheShippedScenesGiveTheirMainCameraALens) {
    UseGameTypes();
    Engine::Options o;
    o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
    Engine engine(o);
    for (const char* scene : {"Home", "ActivityTest", "MovementTest"}) {
        SCOPED_TRACE(scene);
        ASSERT_NE(engine.sceneManager().LoadSceneNow(scene, LoadMode::Single), nullptr);
        SceneObject* cam = engine.FindWithTag("MainCamera");
        ASSERT_NE(cam, nullptr);
        const Camera* lens = cam->GetComponent<Camera>();
        ASSERT_NE(lens, nullptr);
        EXPECT_EQ(lens->fieldOfView, 60);
        EXPECT_EQ(lens->farClipPlane, 300);
    }
}

}  // namespace
}  // namespace kh
