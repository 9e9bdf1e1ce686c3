// Dialogues: lines typed a code unit a frame, continuing and closing, the dialogue camera, the controls and the
// refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Text.h"
#include "game/activities/ActionTrigger.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/activities/UIManager.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameTypes.h"
#include "game/world/DialogueManager.h"
#include "game/world/DialogueTrigger.h"
#include "support/StoryWorld.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using story::StoryWorld;
using Labels = std::vector<std::string>;

// The camera rig, Nan (a speaker with an idle default and a wave), two dialogue cameras, probes
// counting the events, and the conversations. The dialogue box and its manager come with the HUD.
const char* const kDialogueObjects = R"(
  {"id":"cam","name":"MainCam","components":[{"type":"Camera"},{"type":"CameraBrain"}]},
  {"id":"orbit","name":"Orbit","components":[{"type":"OrbitCamera"}]},
  {"id":"rig","name":"CameraRig","components":[{"type":"CameraManager","fields":{
     "CameraBrain":"#cam:CameraBrain","MainCamera":"#orbit:OrbitCamera"}}]},
  {"id":"nan","name":"Nan","components":[{"type":"Animator","fields":{"controller":"Body"}},
     {"type":"HumanoidBehavior","fields":{"CharacterName":"Nan","DefaultAction":"#idle:ActionTrigger"}}],
   "children":[
     {"id":"idle","name":"Idle","components":[{"type":"ActionTrigger","fields":{
        "ActionToPerform":"Idle","Behavior":"#nan:HumanoidBehavior"}}]},
     {"id":"wave","name":"Wave","components":[{"type":"ActionTrigger","fields":{
        "ActionToPerform":"Wave","Behavior":"#nan:HumanoidBehavior"}}]},
     {"id":"waveBack","name":"WaveBack","components":[{"type":"ActionTrigger","fields":{
        "ActionToPerform":"Wave","Behavior":"#nan:HumanoidBehavior",
        "OnActionEnd":[{"target":"#nan:HumanoidBehavior","call":"SetDefaultState"},
                       {"target":"#waveProbe:TestProbe","call":"Ping"}]}}]}]},
  {"id":"nanCam","name":"NanCam","components":[{"type":"VirtualCamera"}]},
  {"id":"dadCam","name":"DadCam","components":[{"type":"VirtualCamera"}]},
  {"id":"talkProbe","name":"TalkProbe","components":[{"type":"TestProbe"}]},
  {"id":"silentProbe","name":"SilentProbe","components":[{"type":"TestProbe"}]},
  {"id":"waveProbe","name":"WaveProbe","components":[{"type":"TestProbe"}]},
  {"id":"greetProbe","name":"GreetProbe","components":[{"type":"TestProbe"}]},
  {"id":"ender","name":"Ender","components":[{"type":"TestProbe","fields":{"onFire":[
     {"target":"#hud/dialogue:DialogueManager","call":"EndDialogue"},
     {"target":"#hud/dialogue:DialogueManager","call":"EndDialogue"}]}}]},
  {"id":"opener","name":"Opener","components":[{"type":"TestProbe","fields":{"onFire":[
     {"target":"#hud/dialogue:DialogueManager","call":"Dialoging","arg":true}]}}]},
  {"id":"closer","name":"Closer","components":[{"type":"TestProbe","fields":{"onFire":[
     {"target":"#hud/dialogue:DialogueManager","call":"Dialoging","arg":false}]}}]},
  {"id":"greet","name":"Greet","components":[{"type":"DialogueTrigger","fields":{"dialogues":{
     "Human":"#nan:HumanoidBehavior","Focus":"#nanCam:VirtualCamera",
     "dialogue":[{"sentences":"Hi","Actions":"#waveBack:ActionTrigger"},
                 {"sentences":"Hi again","Actions":"#waveBack:ActionTrigger"}],
     "DialogueEndEvent":[{"target":"#greetProbe:TestProbe","call":"Ping"}]}}}]},
  {"id":"talk","name":"Talk","components":[{"type":"DialogueTrigger","fields":{"dialogues":{
     "Human":"#nan:HumanoidBehavior","Focus":"#nanCam:VirtualCamera","FiledOfview":30,
     "BlendModeStart":{"style":"Cut","time":0},"BlendModeEnd":{"style":"Linear","time":1.25},
     "dialogue":[{"sentences":"Hello"},
                 {"sentences":"Sit with me","Actions":"#wave:ActionTrigger",
                  "TriggerEvents":[{"target":"#talkProbe:TestProbe","call":"Add","arg":1}]},
                 {"sentences":"Bye"}],
     "DialogueEndEvent":[{"target":"#talkProbe:TestProbe","call":"Ping"}]}}}]},
  {"id":"unfocused","name":"Unfocused","components":[{"type":"DialogueTrigger","fields":{"dialogues":{
     "Human":"#nan:HumanoidBehavior","dialogue":[{"sentences":"Where am I?"}],
     "DialogueEndEvent":[{"target":"#talkProbe:TestProbe","call":"Ping"}]}}}]},
  {"id":"silent","name":"Silent","components":[{"type":"DialogueTrigger","fields":{"dialogues":{
     "Human":"#nan:HumanoidBehavior","Focus":"#nanCam:VirtualCamera",
     "DialogueEndEvent":[{"target":"#silentProbe:TestProbe","call":"Ping"}]}}}]},
  {"id":"silentKeep","name":"SilentKeep","components":[{"type":"DialogueTrigger","fields":{"dialogues":{
     "Human":"#nan:HumanoidBehavior","Focus":"#nanCam:VirtualCamera","AtEndDefaultState":false,
     "DialogueEndEvent":[{"target":"#silentProbe:TestProbe","call":"Ping"}]}}}]},
  {"id":"dad","name":"Dad","components":[{"type":"DialogueTrigger","fields":{"dialogues":{
     "IsPlayer":true,"Focus":"#dadCam:VirtualCamera",
     "dialogue":[{"sentences":""},{"sentences":"Caf\u00e9 \ud83d\udc4b"}]}}}]})";

// The story base with the father able to speak.
std::string DialogueScene() {
    std::string base = story::BaseObjects();
    const std::string controller = R"({"type":"ControllerInputManager"})";
    const size_t at = base.find(controller);
    if (at == std::string::npos) return {};
    base.insert(at + controller.size(), R"(,{"type":"HumanoidBehavior","fields":{"CharacterName":"Dad"}})");
    return "{\"objects\":[" + base + "," + kDialogueObjects + "]}";
}

// Sets a field of the HUD's dialogue manager in the world's copy of the prefab; false when there is none.
bool SetHudManagerField(const StoryWorld& w, const std::string& field, const json& value) {
    json hud = json::parse(story::ReadAll(w.content() + "/prefabs/HUD.json"), nullptr, false);
    if (hud.is_discarded()) return false;
    bool found = false;
    std::function<void(json&)> walk = [&](json& o) {
        if (o.contains("components"))
            for (json& c : o["components"])
                if (c.value("type", "") == "DialogueManager") {
                    c["fields"][field] = value;
                    found = true;
                }
        if (o.contains("children"))
            for (json& child : o["children"]) walk(child);
    };
    for (json& o : hud["objects"]) walk(o);
    if (found) w.Write("prefabs/HUD.json", hud.dump());
    return found;
}

class DialogueBox : public ::testing::Test {
protected:
    StoryWorld w;
    DialogueManager* dm = nullptr;
    Text* name = nullptr;
    Text* line = nullptr;
    Animator* box = nullptr;
    VirtualCamera* nanCam = nullptr;
    VirtualCamera* dadCam = nullptr;
    OrbitCamera* orbit = nullptr;
    CameraBrain* brain = nullptr;
    ControllerInputManager* controls = nullptr;
    HumanoidBehavior* nan = nullptr;

    void SetUp() override {
        UseGameTypes();
        test::UseTestTypes();
        const std::string scene = DialogueScene();
        ASSERT_FALSE(scene.empty()) << "the father's entry in the story base has changed";
        ASSERT_TRUE(w.Start(scene));
        dm = DialogueManager::Instance(w.engine());
        ASSERT_TRUE(dm) << "the HUD has no dialogue manager";
        name = dm->nameText.get();
        line = dm->dialogueText.get();
        box = dm->DialogueBoxAnimator.get();
        nanCam = w.Get<VirtualCamera>("NanCam");
        dadCam = w.Get<VirtualCamera>("DadCam");
        orbit = w.Get<OrbitCamera>("Orbit");
        brain = w.Get<CameraBrain>("MainCam");
        controls = w.Get<ControllerInputManager>("Father");
        nan = w.Get<HumanoidBehavior>("Nan");
        ASSERT_TRUE(dm && name && line && box && nanCam && dadCam && orbit && brain && controls && nan);
    }

    void Trigger(const std::string& path) {
        DialogueTrigger* t = w.Get<DialogueTrigger>(path);
        ASSERT_TRUE(t) << path;
        t->TriggerDialogue();
    }
    test::Probe& probe(const std::string& path) { return *w.Get<test::Probe>(path); }

    // The label now, then after each frame until it stops changing (at most `limit` frames).
    Labels Typing(int limit = 40) {
        Labels seen{line->text};
        for (int i = 0; i < limit; ++i) {
            w.Frames(1);
            if (line->text == seen.back()) break;
            seen.push_back(line->text);
        }
        return seen;
    }

    void ExpectClosed(const VirtualCamera& cam) {
        EXPECT_FALSE(dm->isDialoging);
        EXPECT_FALSE(box->GetBool("IsOpen"));
        EXPECT_FALSE(cam.object().activeSelf());
        EXPECT_EQ(cam.priority, 0);
        EXPECT_TRUE(controls->CanControl);
    }
};

TEST_F(DialogueBox, DialogueCamerasStartInactive) {
    EXPECT_FALSE(nanCam->object().activeSelf());
    EXPECT_FALSE(dadCam->object().activeSelf());
    EXPECT_TRUE(controls->CanControl);
    EXPECT_EQ(brain->ActiveVirtualCamera(), orbit);
}

TEST_F(DialogueBox, ThreeLinesTypedContinuedAndClosed) {
    Trigger("Talk");
    EXPECT_TRUE(dm->isDialoging);
    EXPECT_EQ(name->text, "Nan");
    EXPECT_TRUE(box->GetBool("IsOpen"));
    EXPECT_FALSE(controls->CanControl);
    EXPECT_TRUE(nanCam->object().activeSelf());
    EXPECT_EQ(nanCam->priority, 20);
    EXPECT_FLOAT_EQ(nanCam->fieldOfView, 30);
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::Cut);
    EXPECT_EQ(Typing(), (Labels{"H", "He", "Hel", "Hell", "Hello"}));
    EXPECT_EQ(brain->ActiveVirtualCamera(), nanCam);
    EXPECT_EQ(dm->RunningRoutines(), 0);

    // The second line starts the wave and runs its list once, as it is shown.
    dm->DisplayNextSentence();
    EXPECT_EQ(line->text, "S");
    EXPECT_EQ(nan->ActionPerforming, "Wave");
    EXPECT_EQ(probe("TalkProbe").added, 1);
    w.Frames(3);
    EXPECT_EQ(line->text, "Sit ");

    // Continue mid-line: the rest is never typed and the last line starts at once.
    dm->DisplayNextSentence();
    EXPECT_EQ(line->text, "B");
    EXPECT_EQ(Typing(), (Labels{"B", "By", "Bye"}));
    w.Frames(20);
    EXPECT_EQ(line->text, "Bye");
    EXPECT_EQ(probe("TalkProbe").added, 1);
    EXPECT_EQ(probe("TalkProbe").pings, 0);
    EXPECT_TRUE(dm->isDialoging);

    dm->DisplayNextSentence();
    ExpectClosed(*nanCam);
    EXPECT_EQ(nan->ActionPerforming, "Idle");
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::Linear);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 1.25f);
    EXPECT_EQ(probe("TalkProbe").pings, 1);
    w.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), orbit);

    // Pressing continue again after the end does not run the end list twice.
    dm->DisplayNextSentence();
    EXPECT_EQ(probe("TalkProbe").pings, 1);
}

TEST_F(DialogueBox, DialogueWithoutFocusIsRefused) {
    Trigger("Unfocused");
    EXPECT_GE(w.Line("There is No Focus For Dialogue"), 0);
    EXPECT_FALSE(dm->isDialoging);
    EXPECT_FALSE(box->GetBool("IsOpen"));
    EXPECT_TRUE(controls->CanControl);
    EXPECT_EQ(name->text, "");
    EXPECT_EQ(line->text, "");
    EXPECT_EQ(dm->RunningRoutines(), 0);
    EXPECT_EQ(probe("TalkProbe").pings, 0);
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::EaseInOut);
}

TEST_F(DialogueBox, DialogueWithNoLinesEndsAtOnce) {
    struct Case {
        const char* trigger;
        const char* actionAfter;  // AtEndDefaultState sends Nan back to idle
    };
    const Case cases[] = {{"Silent", "Idle"}, {"SilentKeep", "Wave"}};
    int pings = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.trigger);
        w.Get<ActionTrigger>("Nan/Wave")->SetAction();
        Trigger(k.trigger);
        ExpectClosed(*nanCam);
        EXPECT_EQ(nan->ActionPerforming, k.actionAfter);
        EXPECT_EQ(probe("SilentProbe").pings, ++pings);
        EXPECT_EQ(name->text, "Nan");
    }
}

TEST_F(DialogueBox, PlayerTakesOverWithAnEmptyLineThenNonAscii) {
    Trigger("Talk");
    w.Frames(2);
    ASSERT_EQ(line->text, "Hel");

    // The player's own dialogue replaces Nan's; Nan's camera is left as it was.
    Trigger("Dad");
    EXPECT_EQ(name->text, "Dad");
    EXPECT_EQ(line->text, "");
    EXPECT_EQ(dm->RunningRoutines(), 0);
    EXPECT_TRUE(dadCam->object().activeSelf());
    EXPECT_EQ(dadCam->priority, 20);
    EXPECT_FLOAT_EQ(dadCam->fieldOfView, 22);
    EXPECT_TRUE(nanCam->object().activeSelf());
    EXPECT_EQ(nanCam->priority, 20);

    // Seven UTF-16 units; the emoji's first half shows nothing, its second the whole character.
    dm->DisplayNextSentence();
    Labels seen{line->text};
    for (int i = 0; i < 8; ++i) {
        w.Frames(1);
        seen.push_back(line->text);
    }
    EXPECT_EQ(seen, (Labels{"C", "Ca", "Caf", "Caf\u00e9", "Caf\u00e9 ", "Caf\u00e9 ", "Caf\u00e9 \U0001F44B",
                            "Caf\u00e9 \U0001F44B", "Caf\u00e9 \U0001F44B"}));
    EXPECT_EQ(dm->RunningRoutines(), 0);

    dm->DisplayNextSentence();
    ExpectClosed(*dadCam);
    EXPECT_TRUE(nanCam->object().activeSelf());
    EXPECT_EQ(nanCam->priority, 20);
}

TEST_F(DialogueBox, LineWhoseActionIsGoneLogsAndStillShows) {
    w.engine().DestroyImmediate(w.Obj("Nan/Wave"));
    Trigger("Talk");
    dm->DisplayNextSentence();
    EXPECT_EQ(line->text, "S");
    EXPECT_TRUE(w.engine().log().ContainsSubstring("the line's action is gone"));
    EXPECT_EQ(nan->ActionPerforming, "Idle");
    EXPECT_EQ(probe("TalkProbe").added, 1);
}

// A line's wave that goes back to idle when it ends: waving again, and the end of the dialogue, each end it once.
TEST_F(DialogueBox, ALineActionThatReturnsToIdleWhenItEnds) {
    Trigger("Greet");
    EXPECT_EQ(nan->ActionPerforming, "Wave");
    EXPECT_EQ(probe("WaveProbe").pings, 0);
    dm->DisplayNextSentence();
    EXPECT_EQ(probe("WaveProbe").pings, 1);
    EXPECT_EQ(nan->ActionPerforming, "Wave");
    EXPECT_EQ(nan->CurrentTrigger.get(), w.Get<ActionTrigger>("Nan/WaveBack"));
    w.Frames(5);
    dm->DisplayNextSentence();
    ExpectClosed(*nanCam);
    EXPECT_EQ(probe("WaveProbe").pings, 2);
    EXPECT_EQ(nan->ActionPerforming, "Idle");
    EXPECT_EQ(nan->CurrentTrigger.get(), w.Get<ActionTrigger>("Nan/Idle"));
    EXPECT_EQ(probe("GreetProbe").pings, 1);
}

// Scene data ends a dialogue twice in one list, then once more after it closed: its end list runs once.
TEST_F(DialogueBox, EndingFromSceneDataRunsTheEndListOnce) {
    Trigger("Talk");
    test::Probe& ender = probe("Ender");
    ender.Fire();
    ExpectClosed(*nanCam);
    EXPECT_EQ(probe("TalkProbe").pings, 1);
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::Linear);
    ender.Fire();
    dm->EndDialogue();
    EXPECT_EQ(probe("TalkProbe").pings, 1);
    EXPECT_TRUE(w.engine().log().ContainsSubstring("no dialogue open to end"));
}

// Opening and closing the box from a scene's event list.
TEST_F(DialogueBox, SceneDataOpensAndClosesTheBox) {
    dm->Focus = Ref<VirtualCamera>(nanCam);
    probe("Opener").Fire();
    EXPECT_TRUE(dm->isDialoging);
    EXPECT_TRUE(box->GetBool("IsOpen"));
    EXPECT_TRUE(nanCam->object().activeSelf());
    EXPECT_EQ(nanCam->priority, 20);
    EXPECT_FALSE(controls->CanControl);
    probe("Closer").Fire();
    ExpectClosed(*nanCam);
    EXPECT_EQ(probe("TalkProbe").pings, 0);  // closing the box is not ending a dialogue
}

// Either way of initialising hands the HUD to the manager, so a dialogue takes the controls.
TEST(DialogueInit, FromTheHubOrFromTheStartHook) {
    for (bool fromHub : {true, false}) {
        SCOPED_TRACE(fromHub ? "from the hub" : "from the start hook");
        UseGameTypes();
        test::UseTestTypes();
        StoryWorld w;
        ASSERT_TRUE(SetHudManagerField(w, "InitFromGameManager", fromHub));
        ASSERT_TRUE(w.Start(DialogueScene()));
        DialogueManager* dm = DialogueManager::Instance(w.engine());
        ControllerInputManager* controls = w.Get<ControllerInputManager>("Father");
        ASSERT_TRUE(dm && controls);
        EXPECT_EQ(dm->InitFromGameManager, fromHub);
        EXPECT_TRUE(dm->UI);
        w.Get<DialogueTrigger>("Talk")->TriggerDialogue();
        EXPECT_FALSE(controls->CanControl);
    }
}

}  // namespace
}  // namespace kh
