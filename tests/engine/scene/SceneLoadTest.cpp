// Scene files: building objects through the registry, resolving references, load errors, and
// loading by name (at once, at the frame's end, over several frames; single or additive).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using test::Journal;
using test::LifecycleJournal;
using test::Probe;
using test::Recorder;
using Lines = std::vector<std::string>;

// Writes scene JSON into a temporary content folder, loads it through SceneManager and checks what
// is left: the object tree, field values, hook lines in the journal, log text and the engine's
// count of live objects. The journal is reached through a free function, so separate engines write
// to the same one and tests clear it just before the step they measure. Loads that succeed use the
// fixture's three scenes; broken files are written by the tests that need them. Frames are stepped
// by hand with this fixed time.
constexpr float kDt = 1.0f / 60;

// Root points at its child, which is written after it, so an id can't be resolved at the moment
// its field is read. "#child" names the object and "#child:TestProbe" one component on it. The
// onFire calls cover a number, a string, an object, a component and a bool as arguments. Sleeper
// is inactive and SecondRec is disabled, so the hook tests have one of each.
constexpr const char* kMain = R"({"objects": [
  {"id": "root", "name": "Root", "tag": "Player", "layer": "Props",
   "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [
     {"type": "TestProbe", "fields": {
        "count": 3, "speed": 2.5, "flag": true, "title": "hi", "offset": [1, 0, 0], "numbers": [1, 2, 3],
        "target": "#child", "peer": "#child:TestProbe",
        "onFire": [
          {"target": "#child:TestProbe", "call": "Add", "arg": 5},
          {"target": "#child:TestProbe", "call": "Say", "arg": "from root"},
          {"target": "#root:TestProbe", "call": "Take", "arg": "#child"},
          {"target": "#root:TestProbe", "call": "TakeProbe", "arg": "#child"},
          {"target": "#child", "call": "SetActive", "arg": false}]}},
     {"type": "TestRecorder", "fields": {"label": "RootRec"}}],
   "children": [
     {"id": "child", "name": "Child", "components": [
        {"type": "TestProbe", "fields": {"peer": "#root"}},
        {"type": "TestRecorder", "fields": {"label": "ChildRec"}}]},
     {"name": "Sleeper", "active": false, "components": [{"type": "TestRecorder", "fields": {"label": "SleeperRec"}}]}]},
  {"name": "Second", "components": [{"type": "TestRecorder", "enabled": false, "fields": {"label": "SecondRec"}}]}
]})";

// A scene with one recorder, labelled after the scene.
std::string OneRecorder(const std::string& name) {
    // The name goes in twice: "A" gives an object found as "ARoot" whose journal lines start with
    // "A.". It is pasted in unescaped, so it must hold no quotes or backslashes.
    return R"({"objects": [{"name": ")" + name +
           R"(Root", "components": [{"type": "TestRecorder", "fields": {"label": ")" + name + R"("}}]}]})";
}

// Base classes are constructed before members, so the setup in TestTypesFirst has run by the time
// the engine below is made.
class SceneLoad : public ::testing::Test, protected test::TestTypesFirst {
protected:
    // Must stay above the engine, whose initializer calls content.options(). Members are destroyed
    // in reverse order, so the folder object also outlives the engine.
    test::TempContent content;
    Engine engine{content.options()};
    // Refers into the engine, so it has to be declared after it.
    SceneManager& scenes = engine.sceneManager();

    SceneLoad() {
        // Names layer 3 "Props", the name kMain uses and a test reads back as the number 3. The
        // stream is a temporary, so the file is flushed and closed at the end of this statement.
        std::ofstream(content.root() + "/layers.json") << R"({"layers": {"0": "Default", "3": "Props"}})";
        content.WriteScene("Main", kMain);
        content.WriteScene("A", OneRecorder("A"));
        content.WriteScene("B", OneRecorder("B"));
    }
};

TEST_F(SceneLoad, ASceneIsBuiltWithItsFieldsAndReferencesResolved) {
    Scene* scene = scenes.LoadSceneNow("Main", LoadMode::Single);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name, "Main");
    EXPECT_EQ(engine.activeScene(), scene);
    ASSERT_EQ(scene->roots.size(), 2u);

    SceneObject* root = engine.FindByPath("Root");
    SceneObject* child = engine.FindByPath("Root/Child");
    // Sleeper is switched off in the file, so this also shows that a lookup by path finds inactive
    // objects.
    SceneObject* sleeper = engine.FindByPath("Root/Sleeper");
    ASSERT_TRUE(root && child && sleeper);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer, 3);
    EXPECT_EQ(root->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(root->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(root->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(sleeper->activeSelf());

    Probe* rp = root->GetComponent<Probe>();
    Probe* cp = child->GetComponent<Probe>();
    ASSERT_TRUE(rp && cp);
    EXPECT_EQ(rp->count, 3);
    EXPECT_FLOAT_EQ(rp->speed, 2.5f);
    EXPECT_TRUE(rp->flag);
    EXPECT_EQ(rp->title, "hi");
    EXPECT_EQ(rp->offset, Vec3(1, 0, 0));
    EXPECT_EQ(rp->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rp->target.get(), child);
    EXPECT_EQ(rp->peer.get(), cp);
    EXPECT_EQ(cp->peer.get(), rp);  // "#id" on a component field: that object's first fitting one

    // Runs the five onFire entries of kMain. Each leaves a different trace on one of the two
    // probes or on the child, so a call that was dropped or sent to the wrong target shows up
    // below.
    rp->Fire();
    EXPECT_EQ(cp->added, 5);
    EXPECT_EQ(cp->said, "from root");
    EXPECT_EQ(rp->taken.get(), child);
    // The file passes plain "#child" here, without a component type; because TakeProbe takes a
    // probe, the object's probe is handed over.
    EXPECT_EQ(rp->takenProbe.get(), cp);
    EXPECT_FALSE(child->activeSelf());
}

TEST_F(SceneLoad, EveryCreationHookOfASceneRunsBeforeAnyStart) {
    ASSERT_NE(scenes.LoadSceneNow("Main", LoadMode::Single), nullptr);
    // The order is that of the file, parent before child, with each script enabled right after it
    // is created. SecondRec is disabled, so it is created but not enabled; SleeperRec sits on an
    // inactive object and gets no hook at all.
    EXPECT_EQ(Journal(), (Lines{"RootRec.OnCreate", "RootRec.OnEnable", "ChildRec.OnCreate", "ChildRec.OnEnable",
                                "SecondRec.OnCreate"}));
    engine.Frame(kDt);
    // The journal was not cleared, so the creation lines come back first. LifecycleJournal leaves
    // out the per-frame hooks that Frame also records. Only the two enabled scripts on active
    // objects start.
    EXPECT_EQ(LifecycleJournal(),
              (Lines{"RootRec.OnCreate", "RootRec.OnEnable", "ChildRec.OnCreate", "ChildRec.OnEnable",
                     "SecondRec.OnCreate", "RootRec.OnStart", "ChildRec.OnStart"}));

    // The inactive object's script is created when the object is first switched on.
    Journal().clear();
    engine.FindByPath("Root/Sleeper")->SetActive(true);
    // No OnStart yet: switching the object on creates and enables the script, and starting needs a
    // frame.
    EXPECT_EQ(Journal(), (Lines{"SleeperRec.OnCreate", "SleeperRec.OnEnable"}));
}

TEST_F(SceneLoad, LoadSceneDuringAFrameWaitsForTheFrameToEnd) {
    ASSERT_NE(scenes.LoadSceneNow("A", LoadMode::Single), nullptr);
    // Lets A start now, so that A.OnStart is not among the lines of the frame measured below.
    engine.Frame(kDt);
    Recorder* a = engine.FindObjectOfType<Recorder>();
    ASSERT_NE(a, nullptr);
    bool stillThere = false;
    a->onFrame = [&](Recorder& self) {
        self.onFrame = nullptr;
        EXPECT_TRUE(engine.sceneManager().LoadScene("B"));
        // Taken inside the hook, straight after LoadScene accepted the request: the old scene must
        // still be whole and the new one not yet built.
        stillThere = engine.FindByPath("ARoot") != nullptr && engine.FindByPath("BRoot") == nullptr;
    };
    Journal().clear();
    engine.Frame(kDt);
    EXPECT_TRUE(stillThere);
    // A finishes its frame, late hook included, before it is torn down, and B is created only
    // after A is gone. B.OnStart is missing because B arrived too late for this frame; the next
    // one starts it.
    EXPECT_EQ(Journal(), (Lines{"A.OnPhysicsStep", "A.OnFrame", "A.OnLateFrame", "A.OnDisable", "A.OnDestroy",
                                "B.OnCreate", "B.OnEnable"}));
    EXPECT_EQ(engine.activeScene()->name, "B");
    Journal().clear();
    engine.Frame(kDt);
    EXPECT_EQ(LifecycleJournal(), (Lines{"B.OnStart"}));
}

TEST_F(SceneLoad, SingleLoadsReplaceTheScenesAndAdditiveOnesJoinThem) {
    struct Case {
        LoadMode mode;
        bool aStays;
        size_t sceneCount;
        const char* active;
    };
    for (const Case& k : {Case{LoadMode::Single, false, 1, "B"}, Case{LoadMode::Additive, true, 2, "A"}}) {
        SCOPED_TRACE(k.mode == LoadMode::Single ? "single" : "additive");
        // A new engine for each case, so the scenes loaded by the first case don't count in the
        // second.
        Engine e(content.options());
        ASSERT_NE(e.sceneManager().LoadSceneNow("A", LoadMode::Single), nullptr);
        // A Ref turns false once its object is destroyed, so it can be tested after the load,
        // where a plain pointer could dangle.
        Ref<SceneObject> a(e.FindByPath("ARoot"));
        ASSERT_NE(e.sceneManager().LoadSceneNow("B", k.mode), nullptr);
        EXPECT_EQ(bool(a), k.aStays);
        EXPECT_NE(e.FindByPath("BRoot"), nullptr);
        EXPECT_EQ(e.scenes().size(), k.sceneCount);
        // An additive load leaves the active scene as it was: with A and B both loaded, A is still
        // the active one.
        EXPECT_EQ(e.activeScene()->name, k.active);
    }
}

TEST_F(SceneLoad, AnAsyncLoadReportsProgressOverFramesThenActivates) {
    for (LoadMode mode : {LoadMode::Single, LoadMode::Additive}) {
        SCOPED_TRACE(mode == LoadMode::Single ? "single" : "additive");
        Engine e(content.options());
        ASSERT_NE(e.sceneManager().LoadSceneNow("A", LoadMode::Single), nullptr);
        Ref<SceneObject> a(e.FindByPath("ARoot"));
        // The journal still holds lines from loading A and from the previous mode, whose B lines
        // would spoil the index checks below.
        Journal().clear();
        std::shared_ptr<AsyncLoad> load = e.sceneManager().LoadSceneAsync("B", mode);
        ASSERT_TRUE(load);
        EXPECT_FALSE(load->isDone());
        EXPECT_FLOAT_EQ(load->progress(), 0);
        // Three frames bring progress to 0.9 in steps of 0.3. Until then nothing of the new scene
        // can be seen: no object is found by path and no hook has run.
        for (float want : {0.3f, 0.6f, 0.9f}) {
            e.Frame(kDt);
            EXPECT_FLOAT_EQ(load->progress(), want);
            EXPECT_FALSE(load->isDone());
            EXPECT_EQ(e.FindByPath("BRoot"), nullptr);
            EXPECT_EQ(test::JournalIndex("B.OnCreate"), -1);
        }
        // The fourth frame builds and activates the scene in one go, and for a single load this is
        // also when A goes.
        e.Frame(kDt);
        EXPECT_TRUE(load->isDone());
        EXPECT_FALSE(load->failed());
        EXPECT_FLOAT_EQ(load->progress(), 1);
        EXPECT_NE(e.FindByPath("BRoot"), nullptr);
        EXPECT_EQ(bool(a), mode == LoadMode::Additive);
        EXPECT_GE(test::JournalIndex("B.OnEnable"), 0);
        // Being done means created and enabled, not started: B's OnStart comes with the next
        // frame.
        EXPECT_EQ(test::JournalIndex("B.OnStart"), -1);
        e.Frame(kDt);
        EXPECT_GE(test::JournalIndex("B.OnStart"), 0);
    }
}

TEST_F(SceneLoad, MissingScenesAreReportedAndLoadNothing) {
    // Taken with no scene loaded, and compared at the end to show that the refused loads created
    // nothing.
    const size_t live = engine.objects().LiveCount();
    struct Case {
        std::string name;
        const char* logged;     // by a queued or async load
        const char* loadedNow;  // in the error of a load at once
    };
    // "../scenes/A" would lead back to the A.json the fixture wrote, so its refusal comes from the
    // characters in the name and not from an absent file. The last name has 129 characters, one
    // more than the limit of 128.
    const Case cases[] = {{"Nowhere", "was not found", "scenes/Nowhere.json: cannot open: "},
                          {"../scenes/A", "scene name \"../scenes/A\" is invalid: it may use only letters",
                           "scene name \"../scenes/A\" is invalid: it may use only letters"},
                          {"", "scene name \"\" is invalid: it is empty", "scene name \"\" is invalid: it is empty"},
                          {std::string(129, 'a'), "is invalid: it is longer than 128 characters",
                           "is invalid: it is longer than 128 characters"}};
    for (const Case& c : cases) {
        const std::string& name = c.name;
        SCOPED_TRACE(name);
        // Cleared for each case, so a match can't come from the message of an earlier one.
        engine.log().Clear();
        EXPECT_FALSE(scenes.LoadScene(name));
        EXPECT_TRUE(engine.log().ContainsSubstring(c.logged));
        auto load = scenes.LoadSceneAsync(name);
        // A refused async load still returns a handle, already done and failed, so callers can
        // poll it without waiting for a frame.
        EXPECT_TRUE(load->isDone());
        EXPECT_TRUE(load->failed());
        std::string error;
        EXPECT_EQ(scenes.LoadSceneNow(name, LoadMode::Single, &error), nullptr);
        EXPECT_NE(error.find(c.loadedNow), std::string::npos) << error;
    }
    // A load queued by mistake would only take effect at the end of a frame, so one is run before
    // counting.
    engine.Frame(kDt);
    EXPECT_EQ(engine.objects().LiveCount(), live);
}

TEST_F(SceneLoad, AnEngineGoingAwayMidLoadReleasesTheHalfLoadedScene) {
    // A load is done on its fourth frame, so 0 to 3 frames stop it once at each point before that.
    // The engine is destroyed at the end of each pass with the load still pending; the teardown
    // itself is what is exercised, with no check after it.
    for (int frames = 0; frames <= 3; ++frames) {
        SCOPED_TRACE(frames);
        Engine e(content.options());
        auto load = e.sceneManager().LoadSceneAsync("Main");
        for (int i = 0; i < frames; ++i) e.Frame(kDt);
        EXPECT_FALSE(load->isDone());
    }
}

// ---- Load errors -----------------------------------------------------------------------------

// Root (with a recorder) holding Child, whose components are `childComponents`.
std::string WithChild(const std::string& childComponents, const std::string& moreChildren = "") {
    // childComponents must be a whole JSON array. moreChildren lands right after Child's closing
    // brace, so it has to begin with a comma, as in the duplicate id case. Before has no probe of
    // its own but its child Inner has one, so "#before" on a probe field must fail: the search
    // does not go down into children.
    return R"({"objects": [
      {"id": "before", "name": "Before", "components": [{"type": "TestRecorder"}],
       "children": [{"name": "Inner", "components": [{"type": "TestProbe"}]}]},
      {"id": "root", "name": "Root", "components": [{"type": "TestRecorder"}, {"type": "TestProbe"}],
       "children": [{"id": "child", "name": "Child", "components": )" +
           childComponents + "}" + moreChildren + "]}]}";
}

TEST_F(SceneLoad, AFailedLoadNamesTheFileObjectAndFieldAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string text;
        // Each of these must occur somewhere in the error: the path of the object, then the field,
        // name or index at fault. For the list [1, "two"] that includes "[1]", the zero-based
        // place of the bad item.
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"unknown component type", WithChild(R"([{"type": "NoSuchType"}])"), {"'Root/Child'", "NoSuchType"}},
        {"unknown field", WithChild(R"([{"type": "TestProbe", "fields": {"nope": 1}}])"), {"'Root/Child'", "nope"}},
        {"unknown operation",
         WithChild(
             R"([{"type": "TestProbe", "fields": {"onFire": [{"target": "#root:TestProbe", "call": "Explode"}]}}])"),
         {"'Root/Child'", "onFire", "Explode"}},
        {"unknown operation on an object",
         WithChild(R"([{"type": "TestProbe", "fields": {"onFire": [{"target": "#root", "call": "Ping"}]}}])"),
         {"'Root/Child'", "onFire", "Ping"}},
        {"wrong value type",
         WithChild(R"([{"type": "TestProbe", "fields": {"count": "three"}}])"),
         {"'Root/Child'", "count"}},
        {"wrong list item",
         WithChild(R"([{"type": "TestProbe", "fields": {"numbers": [1, "two"]}}])"),
         {"'Root/Child'", "numbers", "[1]"}},
        {"wrong argument type",
         WithChild(
             R"([{"type": "TestProbe", "fields": {"onFire": [{"target": "#child:TestProbe", "call": "Add", "arg": "x"}]}}])"),
         {"'Root/Child'", "onFire", "Add"}},
        {"missing argument",
         WithChild(R"([{"type": "TestProbe", "fields": {"onFire": [{"target": "#child:TestProbe", "call": "Say"}]}}])"),
         {"'Root/Child'", "onFire", "Say"}},
        {"unknown reference",
         WithChild(R"([{"type": "TestProbe", "fields": {"target": "#ghost"}}])"),
         {"'Root/Child'", "target", "#ghost"}},
        {"unknown event target",
         WithChild(R"([{"type": "TestProbe", "fields": {"onFire": [{"target": "#ghost", "call": "Ping"}]}}])"),
         {"'Root/Child'", "onFire", "#ghost"}},
        {"unknown object argument",
         WithChild(
             R"([{"type": "TestProbe", "fields": {"onFire": [{"target": "#child:TestProbe", "call": "Take", "arg": "#ghost"}]}}])"),
         {"'Root/Child'", "onFire", "#ghost"}},
        {"reference to the wrong kind",
         WithChild(R"([{"type": "TestProbe", "fields": {"peer": "#before"}}])"),
         {"'Root/Child'", "peer", "#before"}},
        {"duplicate id",
         WithChild("[]", R"(, {"id": "child", "name": "Twin"})"),
         {"'Root/Twin'", "duplicate id 'child'"}},
    };
    const std::string path = content.root() + "/scenes/Bad.json";
    // A is the witness for the whole test: every load below is a single one, which would replace A
    // if it succeeded.
    ASSERT_NE(scenes.LoadSceneNow("A", LoadMode::Single), nullptr);
    Ref<SceneObject> a(engine.FindByPath("ARoot"));
    // Starts A before the loop. Otherwise A.OnStart would be recorded during the async frames and
    // the check for an empty lifecycle journal would fail.
    engine.Frame(kDt);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        content.WriteScene("Bad", k.text);
        Journal().clear();
        engine.log().Clear();
        const size_t live = engine.objects().LiveCount();

        std::string error;
        EXPECT_EQ(scenes.LoadSceneNow("Bad", LoadMode::Single, &error), nullptr);
        // With a start position of 0, rfind can only match at the front, so this checks that the
        // error begins with the file's path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        for (const auto& m : k.mentions) EXPECT_NE(error.find(m), std::string::npos) << m << " not in: " << error;
        EXPECT_TRUE(engine.log().ContainsSubstring(error));
        EXPECT_EQ(engine.objects().LiveCount(), live);
        // Not even Before, which is valid and comes first in the file, ran a hook: creation hooks
        // wait until the whole scene has been built and its references resolved.
        EXPECT_TRUE(Journal().empty());
        EXPECT_TRUE(a) << "a failed single load unloads nothing";
        EXPECT_EQ(engine.FindByPath("Root"), nullptr);

        // The same over frames: it fails at the build stage, and still leaves nothing.
        auto load = scenes.LoadSceneAsync("Bad", LoadMode::Single);
        // Four frames are what a good load needs; the limit keeps a load that never finishes from
        // hanging the test.
        for (int i = 0; i < 4 && !load->isDone(); ++i) engine.Frame(kDt);
        EXPECT_TRUE(load->failed());
        EXPECT_EQ(load->error(), error);
        EXPECT_EQ(engine.objects().LiveCount(), live);
        // The plain journal can't be used here, since A keeps recording its per-frame hooks while
        // the load runs.
        EXPECT_EQ(LifecycleJournal(), Lines{});
        EXPECT_TRUE(a);

        std::string validated;
        // Validation reports the same text as a real load, and it too must leave no objects
        // behind.
        EXPECT_FALSE(ValidateSceneFile(engine, path, validated));
        EXPECT_EQ(validated, error);
        EXPECT_EQ(engine.objects().LiveCount(), live);
    }
}

// A name of any length in a scene file comes back cut to its first characters in the error, which
// still says where it is.
TEST_F(SceneLoad, AVeryLongNameComesBackCutInTheError) {
    const std::string huge(100000, 'x');
    // The first 80 characters, an ellipsis and the full length. In the reference case the "#"
    // takes one of the 80 places, which leaves 79 x's and a length of 100001.
    const std::string cut = std::string(80, 'x') + "\u2026(100000 chars)";
    struct Case {
        const char* name;
        std::string text;
        std::string mention;  // beside the cut name
    };
    const Case cases[] = {
        {"operation",
         WithChild(R"([{"type": "TestProbe", "fields": {"onFire": [{"target": "#root:TestProbe", "call": ")" + huge +
                   R"("}]}}])"),
         "onFire: [0]: no operation '" + cut + "' on TestProbe"},
        {"component type", WithChild(R"([{"type": ")" + huge + R"("}])"), "unknown component type '" + cut + "'"},
        {"field", WithChild(R"([{"type": "TestProbe", "fields": {")" + huge + R"(": 1}}])"),
         "unknown field '" + cut + "'"},
        {"reference", WithChild(R"([{"type": "TestProbe", "fields": {"target": "#)" + huge + R"("}}])"),
         "unknown reference '#" + std::string(79, 'x') + "\u2026(100001 chars)'"},
        {"object name", R"({"objects": [{"name": ")" + huge + R"(", "components": [{"type": "NoSuchType"}]}]})",
         "object '" + cut + "': unknown component type 'NoSuchType'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        content.WriteScene("Long", k.text);
        std::string error;
        EXPECT_EQ(scenes.LoadSceneNow("Long", LoadMode::Single, &error), nullptr);
        // The printed error is cut as well, so a failure here doesn't fill the test output with
        // 100000 characters.
        EXPECT_NE(error.find(k.mention), std::string::npos) << error.substr(0, 1000);
        EXPECT_EQ(error.rfind(content.root() + "/scenes/Long.json: ", 0), 0u) << error.substr(0, 1000);
        // Bounds the whole message and not just the one mention: a second, uncut copy of the name
        // anywhere in it would go far past the 300 characters allowed beside the folder's path.
        EXPECT_LT(error.size(), content.root().size() + 300);
    }
}

}  // namespace
}  // namespace kh
