// Cutscenes: binding and starting a timeline, the skip button, cutscene mode on the player, HUD and
// camera, and the start and end lists of a cutscene's span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/IK.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/activities/UIManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/world/CameraManager.h"
#include "game/world/TimelineController.h"
#include "game/world/TimelineEvents.h"
#include "game/world/TimelineHandler.h"
#include "game/world/TimelineManager.h"
#include "support/StoryWorld.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using story::kDt;
using story::StoryWorld;

// The span marker is on for the whole cutscene; the avatar waves; one shot.
constexpr const char* kIntro = R"({"duration":2,"tracks":[
  {"name":"Span","kind":"activation","clips":[{"start":0,"end":2}]},
  {"name":"Player","kind":"animation","clips":[{"start":0,"end":2,"state":"Wave"}]},
  {"name":"Camera","kind":"cameraCut","clips":[{"start":0,"end":2,"shot":"Shot"}]}]})";
constexpr const char* kOutro = R"({"duration":3,"tracks":[
  {"name":"Span","kind":"activation","clips":[{"start":0,"end":3}]},
  {"name":"Player","kind":"animation","clips":[{"start":0,"end":3,"state":"Sit"}]}]})";
// Streams that only look like the ones the game binds.
constexpr const char* kLookalike = R"({"duration":1,"tracks":[
  {"name":"player","kind":"animation","clips":[{"start":0,"end":1,"state":"Wave"}]},
  {"name":"camera","kind":"cameraCut","clips":[{"start":0,"end":1,"shot":"Shot"}]}]})";

// A cutscene object `id`: a director on `timeline` with its own span marker child, and its controller.
std::string Cutscene(const std::string& id, const std::string& timeline) {
    return R"({"id":")" + id + R"(","name":")" + id + R"(","components":[
      {"type":"PlayableDirector","fields":{"timeline":")" +
           timeline + R"(","playOnAwake":false,
        "bindings":[{"track":"Span","target":"#)" +
           id + R"(Span"},{"track":"Shot","target":"#vcA"}]}},
      {"type":"TimelineController","fields":{"cutscenePlayer":"#)" +
           id + R"(:PlayableDirector",
        "LookAt_VCam":["#vcA"],"Follow_VCam":["#vcB"]}}],
     "children":[{"id":")" +
           id + R"(Span","name":"Span","active":false,"components":[{"type":"TimelineEvents","fields":{
        "OnTimelineStart":[{"target":"#tm:TimelineManager","call":"SkipButtonHandler","arg":true}],
        "OnTimelineEnd":[{"target":"#tm:TimelineManager","call":"SkipButtonHandler","arg":false},
                         {"target":"#probe:TestProbe","call":"Ping"}]}}]}]})";
}

// A gameplay scene of our own: the hub with a player whose visible model is a child, the HUD, a
// camera rig, a skip button with a click entry of its own, two cutscenes and a look-alike one.
std::string CutsceneScene() {
    std::string s = R"({"objects":[
      {"id":"data","name":"DataManager","components":[{"type":"DataManager"}]},
      {"id":"hub","name":"GameManager","components":[{"type":"GameManager","fields":{
        "Player":"#player:Animator","PlayerAvatar":"#model:Animator"}}]},
      {"prefab":"HUD","id":"hud"},
      {"id":"probe","name":"Probe","components":[{"type":"TestProbe"}]},
      {"id":"player","name":"Player","tag":"Player","transform":{"position":[1,0,2],"rotation":[0,90,0]},"components":[
        {"type":"Animator","fields":{"controller":"Body"}},{"type":"ControllerInputManager"},{"type":"TimelineHandler"}],
       "children":[{"id":"model","name":"Model","components":[
         {"type":"Animator","fields":{"controller":"Body"}},{"type":"GrounderIK"},{"type":"LookAtIK"}]}]},
      {"id":"cam","name":"MainCamera","components":[{"type":"Camera"},
        {"type":"CameraBrain","fields":{"updateMethod":"PhysicsStep"}}]},
      {"id":"orbit","name":"Orbit","components":[{"type":"OrbitCamera","fields":{"follow":"#player"}}]},
      {"id":"rig","name":"Rig","components":[{"type":"CameraManager","fields":{
        "CameraBrain":"#cam:CameraBrain","MainCamera":"#orbit:OrbitCamera"}}]},
      {"id":"vcA","name":"ShotA","active":false,"components":[{"type":"VirtualCamera","fields":{"priority":20}}]},
      {"id":"vcB","name":"ShotB","components":[{"type":"VirtualCamera","fields":{"priority":5}}]},
      {"id":"ui","name":"CutsceneUI","components":[{"type":"UIRect"},{"type":"Canvas"}],"children":[
        {"id":"skip","name":"Skip","components":[{"type":"UIRect"},
          {"type":"Button","fields":{"onClick":[{"target":"#probe:TestProbe","call":"Add","arg":1}]}}]}]},
      {"id":"tm","name":"Timelines","components":[{"type":"TimelineManager","fields":{"SkipButton":"#skip:Button"}}]},)";
    return s + Cutscene("intro", "Intro") + "," + Cutscene("outro", "Outro") + "," + Cutscene("look", "Lookalike") +
           "]}";
}

struct World {
    StoryWorld w;
    TimelineManager* tm = nullptr;
    TimelineController* intro = nullptr;
    TimelineController* outro = nullptr;
    PlayableDirector* introDirector = nullptr;
    PlayableDirector* outroDirector = nullptr;
    SceneObject* player = nullptr;
    SceneObject* model = nullptr;
    Button* skip = nullptr;
    test::Probe* probe = nullptr;

    bool Start() {
        UseGameTypes();
        test::UseTestTypes();
        std::filesystem::create_directories(w.content() + "/timelines");
        w.Write("timelines/Intro.json", kIntro);
        w.Write("timelines/Outro.json", kOutro);
        w.Write("timelines/Lookalike.json", kLookalike);
        if (!w.Start(CutsceneScene())) return false;
        tm = TimelineManager::Instance(w.engine());
        intro = w.Get<TimelineController>("intro");
        outro = w.Get<TimelineController>("outro");
        introDirector = w.Get<PlayableDirector>("intro");
        outroDirector = w.Get<PlayableDirector>("outro");
        player = w.Obj("Player");
        model = w.Obj("Player/Model");
        skip = w.Get<Button>("CutsceneUI/Skip");
        probe = w.Get<test::Probe>("Probe");
        return intro && outro && player && model && skip && probe && tm;
    }
    Animator* root() const { return player->GetComponent<Animator>(); }
    bool controls() const { return player->GetComponent<ControllerInputManager>()->CanControl; }
    GrounderIK* feet() const { return model->GetComponent<GrounderIK>(); }
    CameraBrain* brain() const { return w.Get<CameraBrain>("MainCamera"); }
    // Runs frames until `seconds` of game time have passed.
    void Run(double seconds) { w.Frames(static_cast<int>(std::ceil(seconds / kDt))); }
};

float AngleDegrees(const Quat& a, const Quat& b) {
    return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// ---- Starting a cutscene -----------------------------------------------------------------------

TEST(CutscenePlay, InitHidesTheSkipButtonAndFindsThePlayersParts) {
    World s;
    ASSERT_TRUE(s.Start());
    EXPECT_FALSE(s.skip->object().activeSelf());
    EXPECT_EQ(s.tm->Player.get(), s.player->GetComponent<TimelineHandler>());
    EXPECT_EQ(s.tm->LIK.get(), s.model->GetComponent<LookAtIK>());
    EXPECT_NE(s.introDirector->state(), PlayState::Playing);
}

TEST(CutscenePlay, BindsTheExactlyNamedTracksAimsTheCamerasAndPlays) {
    World s;
    ASSERT_TRUE(s.Start());
    s.intro->PlayTimeLine();
    EXPECT_EQ(s.introDirector->state(), PlayState::Playing);
    EXPECT_EQ(s.tm->activeCutscene.get(), s.introDirector);
    EXPECT_EQ(s.introDirector->GetBinding("Player"), s.model);
    EXPECT_EQ(s.introDirector->GetBinding("Camera"), &s.brain()->object());
    EXPECT_EQ(s.introDirector->GetBinding("Span"), s.w.Obj("intro/Span")) << "other tracks keep their bindings";
    EXPECT_EQ(s.w.Get<VirtualCamera>("ShotA")->lookAt.get(), s.model);
    EXPECT_EQ(s.w.Get<VirtualCamera>("ShotB")->follow.get(), s.model);
    s.w.Frames(2);
    EXPECT_EQ(s.model->GetComponent<Animator>()->CurrentStateName(0), "Wave") << "the avatar plays the timeline";

    // "player" and "camera" are other streams: left as the scene bound them (not at all).
    auto* look = s.w.Get<PlayableDirector>("look");
    s.w.Get<TimelineController>("look")->PlayTimeLine();
    EXPECT_EQ(look->state(), PlayState::Playing);
    EXPECT_EQ(look->GetBinding("player"), nullptr);
    EXPECT_EQ(look->GetBinding("camera"), nullptr);
    EXPECT_EQ(look->GetBinding("Player"), nullptr);
    EXPECT_EQ(look->GetBinding("Camera"), nullptr);
}

TEST(CutscenePlay, AnEmptyCameraEntryIsLoggedAndStopsTheAimingButNotTheCutscene) {
    struct Case {
        const char* name;
        std::vector<const char*> lookAt, follow;  // object names; "" an empty entry, "gone" a destroyed camera
        bool aAimed, bAimed, logged;
    };
    const Case cases[] = {
        {"all there", {"ShotA"}, {"ShotB"}, true, true, false},
        {"no cameras at all", {}, {}, false, false, false},
        {"empty look-at entry after one camera", {"ShotA", ""}, {"ShotB"}, true, false, true},
        {"destroyed camera first in the follow list", {"ShotA"}, {"gone", "ShotB"}, true, false, true},
        {"empty entry first", {""}, {"ShotB"}, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World s;
        ASSERT_TRUE(s.Start());
        SceneObject* gone = s.w.engine().CreateObject("Gone");
        Ref<VirtualCamera> goneRef(gone->AddComponent<VirtualCamera>());
        s.w.engine().DestroyImmediate(gone);
        auto list = [&](const std::vector<const char*>& names) {
            std::vector<Ref<VirtualCamera>> out;
            for (const char* n : names)
                out.push_back(std::string(n) == "gone" ? goneRef
                                                       : Ref<VirtualCamera>(*n ? s.w.Get<VirtualCamera>(n) : nullptr));
            return out;
        };
        s.intro->LookAt_VCam = list(k.lookAt);
        s.intro->Follow_VCam = list(k.follow);
        s.intro->PlayTimeLine();
        EXPECT_EQ(s.w.Get<VirtualCamera>("ShotA")->lookAt.get() == s.model, k.aAimed);
        EXPECT_EQ(s.w.Get<VirtualCamera>("ShotB")->follow.get() == s.model, k.bAimed);
        EXPECT_EQ(s.w.engine().log().Count("Virtual Camera Not Added"), k.logged ? 1u : 0u);
        EXPECT_EQ(s.introDirector->state(), PlayState::Playing);
        EXPECT_EQ(s.introDirector->GetBinding("Player"), s.model);
    }
}

// ---- Skipping ----------------------------------------------------------------------------------

TEST(CutsceneSkip, JumpsToATenthBeforeTheEndAndTheEndListRunsOnce) {
    World s;
    ASSERT_TRUE(s.Start());
    s.intro->PlayTimeLine();
    ASSERT_TRUE(s.skip->object().activeInHierarchy()) << "the start list shows the button";
    s.Run(0.5);
    s.skip->Press();
    EXPECT_NEAR(s.introDirector->time(), 1.9, 1e-9);
    EXPECT_EQ(s.introDirector->state(), PlayState::Playing);
    EXPECT_EQ(s.probe->added, 1) << "the button's scene entry still runs";
    EXPECT_EQ(s.probe->pings, 0) << "the end is still to come";

    s.Run(0.1 + 2 * kDt);
    EXPECT_EQ(s.introDirector->state(), PlayState::Stopped);
    EXPECT_EQ(s.probe->pings, 1);
    EXPECT_FALSE(s.skip->object().activeSelf());
    s.Run(1);
    EXPECT_EQ(s.probe->pings, 1);

    // Pressing skip once the cutscene is over does not bring its span back.
    s.skip->object().SetActive(true);
    s.skip->Press();
    EXPECT_EQ(s.introDirector->state(), PlayState::Stopped);
    EXPECT_FALSE(s.w.Obj("intro/Span")->activeSelf());
    EXPECT_EQ(s.probe->pings, 1);
}

TEST(CutsceneSkip, TwoCutscenesInARowSkipOnlyTheLaterWithOneListener) {
    World s;
    ASSERT_TRUE(s.Start());
    s.intro->PlayTimeLine();
    s.outro->PlayTimeLine();
    EXPECT_EQ(s.skip->onClick.ListenerCount(), 1u);
    EXPECT_EQ(s.skip->onClick.Entries().size(), 1u) << "the scene's own entry stays";
    EXPECT_EQ(s.tm->activeCutscene.get(), s.outroDirector);
    s.Run(0.25);
    const double introAt = s.introDirector->time();
    s.skip->Press();
    EXPECT_NEAR(s.outroDirector->time(), 2.9, 1e-9);
    EXPECT_DOUBLE_EQ(s.introDirector->time(), introAt);
    EXPECT_EQ(s.probe->added, 1);
}

TEST(CutsceneSkip, WithNothingPlayedSkipDoesNothing) {
    World s;
    ASSERT_TRUE(s.Start());
    s.tm->SkipCutscene();
    EXPECT_EQ(s.introDirector->time(), 0.0);
    EXPECT_FALSE(s.w.Obj("intro/Span")->activeSelf());
    EXPECT_EQ(s.probe->pings, 0);
}

// ---- Cutscene mode -----------------------------------------------------------------------------

TEST(CutsceneMode, TheHudHidesAllButSkipUntilTheCutsceneEndsOrIsSkipped) {
    // What a player must not see during a cutscene, and what must stay.
    const char* const hidden[] = {"HUD/Controls/PlayerControls/Stick",
                                  "HUD/Controls/PlayerControls/Run",
                                  "HUD/Coins",
                                  "HUD/PauseButton",
                                  "HUD/Sound",
                                  "HUD/TaskPanel",
                                  "HUD/ActionButton",
                                  "HUD/ControlsHint"};
    const char* const kept[] = {"HUD/SkipCutscene", "CutsceneUI/Skip"};
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "played to the end");
        World s;
        ASSERT_TRUE(s.Start());
        UIManager* hud = UIManager::Instance(s.w.engine());
        s.w.Obj("HUD/TaskPanel")->SetActive(true);
        s.w.Obj("HUD/ActionButton")->SetActive(true);
        s.w.Obj("HUD/SkipCutscene")->SetActive(true);
        s.Run(1.2);  // the controls have faded in
        auto effect = [&](const char* path) { return CanvasGroup::EffectOn(*s.w.Obj(path)); };
        for (const char* path : hidden) ASSERT_FLOAT_EQ(effect(path).alpha, 1) << path << " before";

        s.intro->PlayTimeLine();
        ASSERT_TRUE(hud->cutscenePlaying());
        for (const char* path : hidden) {
            EXPECT_EQ(effect(path).alpha, 0) << path << " shows at once";
            EXPECT_FALSE(effect(path).blocksRaycasts) << path << " takes no touches";
        }
        for (const char* path : kept) EXPECT_FLOAT_EQ(effect(path).alpha, 1) << path;

        // A pause and a task ticked meanwhile switch objects on again; they still stay hidden.
        hud->Pause();
        hud->Resume();
        s.w.Obj("HUD/TaskPanel")->SetActive(false);
        s.w.Obj("HUD/TaskPanel")->SetActive(true);
        EXPECT_TRUE(s.w.Obj("HUD/PauseButton")->activeSelf());
        EXPECT_EQ(effect("HUD/PauseButton").alpha, 0);
        EXPECT_EQ(effect("HUD/TaskPanel").alpha, 0);

        s.Run(0.5);
        if (skipped) s.skip->Press();
        s.Run(skipped ? 0.1 + 2 * kDt : 1.5 + 2 * kDt);
        ASSERT_EQ(s.introDirector->state(), PlayState::Stopped);
        EXPECT_FALSE(hud->cutscenePlaying());
        for (const char* path : hidden) {
            EXPECT_FLOAT_EQ(effect(path).alpha, 1) << path << " back as it was";
            EXPECT_TRUE(effect(path).blocksRaycasts) << path;
        }
        EXPECT_TRUE(s.w.Get<Button>("HUD/PauseButton")->IsInteractable());
    }
}

TEST(CutsceneMode, SwitchesThePlayerHudAndCameraAndPutsTheAvatarBack) {
    World s;
    ASSERT_TRUE(s.Start());
    ASSERT_EQ(s.root()->controller, "Body");
    ASSERT_TRUE(s.controls());
    s.intro->PlayTimeLine();

    // On: the span switched on as the timeline started.
    EXPECT_EQ(s.root()->controller, "");
    EXPECT_EQ(s.root()->RuntimeController(), nullptr);
    EXPECT_FALSE(s.feet()->enabled());
    EXPECT_FALSE(s.controls());
    EXPECT_TRUE(UIManager::Instance(s.w.engine())->isFocused());
    EXPECT_EQ(s.brain()->updateMethod, CameraUpdateMethod::Automatic);
    EXPECT_EQ(s.model->parent(), nullptr) << "the avatar moves freely";
    EXPECT_EQ(s.model->GetComponent<Animator>()->controller, "Body") << "the avatar keeps its own";

    // The timeline (here: the test) leaves the avatar somewhere else entirely.
    s.Run(0.5);
    s.model->transform().SetPositionAndRotation(Vec3(7, 0, -3), QuatFromEulerDegrees(Vec3(10, 45, 0)));
    s.Run(1.5 + 2 * kDt);

    ASSERT_EQ(s.introDirector->state(), PlayState::Stopped);
    EXPECT_EQ(s.model->parent(), s.player);
    EXPECT_NEAR(glm::length(s.model->transform().localPosition()), 0, 1e-6);
    EXPECT_LT(AngleDegrees(s.model->transform().localRotation(), Quat(1, 0, 0, 0)), 1e-3f);
    EXPECT_NEAR(glm::length(s.model->transform().position() - Vec3(1, 0, 2)), 0, 1e-5);
    EXPECT_EQ(s.root()->controller, "Body");
    EXPECT_NE(s.root()->RuntimeController(), nullptr);
    EXPECT_TRUE(s.feet()->enabled());
    EXPECT_TRUE(s.controls());
    EXPECT_FALSE(UIManager::Instance(s.w.engine())->isFocused());
    EXPECT_EQ(s.brain()->updateMethod, CameraUpdateMethod::Automatic) << "leaving does not change the timing";
    // The hub switches the player off for a moment behind the fade, then on again.
    EXPECT_FALSE(s.player->activeSelf());
    s.Run(0.2);
    EXPECT_TRUE(s.player->activeSelf());
}

TEST(CutsceneMode, AnAvatarThatHoldsThePlayerRootIsLeftWhereItIs) {
    struct Case {
        const char* name;
        bool avatarAbove;  // false: the avatar is the root itself
    };
    for (const Case k : {Case{"the root itself", false}, Case{"a parent of the root", true}}) {
        SCOPED_TRACE(k.name);
        World s;
        ASSERT_TRUE(s.Start());
        SceneObject* avatar = s.player;
        if (k.avatarAbove) {
            avatar = s.w.engine().CreateObject("Holder");
            avatar->AddComponent<Animator>();
            s.player->SetParent(avatar);
        }
        GameManager::Instance(s.w.engine())->PlayerAvatar = Ref<Animator>(avatar->GetComponent<Animator>());
        SceneObject* const avatarParent = avatar->parent();
        const auto& roots = s.w.engine().activeScene()->roots;
        const auto rootAt = std::find(roots.begin(), roots.end(), avatar) - roots.begin();
        auto* handler = s.player->GetComponent<TimelineHandler>();

        handler->IsTimeLine(true);
        EXPECT_EQ(avatar->parent(), avatarParent);
        EXPECT_EQ(std::find(roots.begin(), roots.end(), avatar) - roots.begin(), rootAt) << "its place among the roots";
        EXPECT_EQ(s.root()->controller, "") << "the other steps still run";
        handler->IsTimeLine(false);
        EXPECT_EQ(avatar->parent(), avatarParent);
        EXPECT_EQ(s.player->parent(), k.avatarAbove ? avatar : nullptr);
        EXPECT_EQ(s.root()->controller, "Body");
        EXPECT_TRUE(s.w.engine().log().ContainsSubstring("is this object or above it"));
        EXPECT_FALSE(s.w.engine().log().ContainsSubstring("under its own child"));
    }
}

TEST(CutsceneMode, WithoutAManagerTheSpanLogsOnceAndStillRunsItsLists) {
    World s;
    ASSERT_TRUE(s.Start());
    s.w.engine().DestroyImmediate(s.tm);  // its entries in the span's lists are skipped from now on
    SceneObject* span = s.w.Obj("intro/Span");
    for (int i = 0; i < 2; ++i) {
        span->SetActive(true);
        span->SetActive(false);
    }
    EXPECT_EQ(s.probe->pings, 2);
    size_t lines = 0;
    for (const auto& l : s.w.engine().log().Lines()) lines += l.text.find("no TimelineManager") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(s.controls()) << "no cutscene mode without the manager";
}

}  // namespace
}  // namespace kh
