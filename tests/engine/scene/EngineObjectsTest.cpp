// Scene graph, handles, activation, lifecycle order, destruction, cloning, look-ups, objects kept
// across loads and per-engine class state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using test::Journal;
using test::LifecycleJournal;
using test::Probe;
using test::Recorder;
using test::Solo;
using Lines = std::vector<std::string>;

// Drives real engines through their public calls and checks the outcome in two ways: by reading
// the scene graph back, and by comparing a journal to which Recorder scripts add a "label.Hook"
// line as their hooks run. The journal is shared by the engines of a test, so a test clears it
// just before the step it measures. Time moves only when a test calls Frame, so a pending OnStart
// or a deferred destroy stays pending until then. Tests that need several engines or scene files
// on disk make their own engine instead of using the fixture's.
void ExpectNear(const Vec3& want, const Vec3& got, const char* what) {
    EXPECT_NEAR(want.x, got.x, 1e-4f) << what;
    EXPECT_NEAR(want.y, got.y, 1e-4f) << what;
    EXPECT_NEAR(want.z, got.z, 1e-4f) << what;
}
// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. The dot of two unit quaternions is the cosine of half the angle between them, so a
// tolerance of 1e-4 lets through a difference of about 1.6 degrees.
void ExpectSameRotation(const Quat& want, const Quat& got, const char* what) {
    EXPECT_NEAR(std::abs(glm::dot(want, got)), 1.0f, 1e-4f) << what;
}

// TestTypesFirst is a base class because bases are constructed before members and destroyed after
// them: its setup is done before `engine` is built and lasts until the engine is gone. The tests
// without this fixture get the same order by declaring it as their first local.
class EngineObjects : public ::testing::Test, protected test::TestTypesFirst {
protected:
    Engine engine;
    // The journals that list OnPhysicsStep depend on this length, since it decides which frame a
    // fixed step falls in.
    static constexpr float kDt = 1.0f / 60;

    // With no label the lines carry the object's name. On an active object OnCreate and OnEnable
    // run inside AddComponent, before the label is set here and before the caller can attach an
    // action. To catch those two hooks under a label or with an action, add the script to an
    // inactive object and activate it afterwards.
    Recorder* Rec(SceneObject* o, std::string label = "") {
        auto* r = o->AddComponent<Recorder>();
        r->label = std::move(label);
        return r;
    }
    // An inactive object, as templates are kept.
    SceneObject* Inactive(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* o = engine.CreateObject(name, parent);
        // Switched off while it still has no scripts, so this adds nothing to the journal.
        o->SetActive(false);
        return o;
    }
};

// ---- Hierarchy and poses ---------------------------------------------------------------------

TEST_F(EngineObjects, SetParentKeepsTheWorldPoseUnlessToldOtherwise) {
    SceneObject* parent = engine.CreateObject("Parent");
    // Offset, turn and scale are all different from the identity, so a conversion that forgets one
    // of them shows up in the checks below.
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});

    SceneObject* child = engine.CreateObject("Child");
    child->transform().SetLocalPosition({1, 2, 3});
    child->transform().SetLocalEulerAngles({0, 45, 0});
    const Quat worldRot = child->transform().rotation();

    child->SetParent(parent);
    EXPECT_EQ(child->parent(), parent);
    ExpectNear({1, 2, 3}, child->transform().position(), "position under the parent");
    ExpectSameRotation(worldRot, child->transform().rotation(), "rotation under the parent");
    ExpectNear({1, 1, 1}, child->transform().lossyScale(), "scale under the parent");
    // World scale 1 under a parent of scale 2 needs a local scale of 1 / 2 = 0.5.
    ExpectNear({0.5f, 0.5f, 0.5f}, child->transform().localScale(), "local scale");
    // Goes the other way round: the stored local position, sent through the parent's transform,
    // must land on the old world position.
    ExpectNear({1, 2, 3}, parent->transform().TransformPoint(child->transform().localPosition()), "local position");

    child->SetParent(nullptr);
    EXPECT_EQ(child->parent(), nullptr);
    ExpectNear({1, 2, 3}, child->transform().position(), "position back at the root");
    ExpectSameRotation(worldRot, child->transform().rotation(), "rotation back at the root");
    ExpectNear({1, 1, 1}, child->transform().localScale(), "scale back at the root");
    EXPECT_EQ(child->siblingIndex(), 1);  // a root again, after Parent

    // Keeping the local pose instead moves the object with its new parent.
    child->SetParent(parent, false);
    // At the root the local and world poses are the same, so (1, 2, 3) goes in as the local
    // position. The parent's scale of 2 then lifts the world height from 2 to 4, for example.
    ExpectNear({1, 2, 3}, child->transform().localPosition(), "local position kept");
    ExpectNear(parent->transform().TransformPoint({1, 2, 3}), child->transform().position(), "moved with the parent");
}

TEST_F(EngineObjects, ParentingUnderItselfOrItsOwnDescendantIsRefused) {
    for (const char* under : {"A", "B", "C"}) {
        SCOPED_TRACE(under);
        // The log keeps its lines, so without this the message from an earlier round would satisfy
        // the check at the end of this one.
        engine.log().Clear();
        SceneObject* a = engine.CreateObject("A");
        SceneObject* b = engine.CreateObject("B", a);
        SceneObject* c = engine.CreateObject("C", b);
        // The three targets are the object itself, its direct child and its grandchild. The
        // refusal has to walk the whole chain of ancestors to catch the last one.
        SceneObject* target = std::string(under) == "A" ? a : std::string(under) == "B" ? b : c;
        a->SetParent(target);
        EXPECT_EQ(a->parent(), nullptr);
        EXPECT_EQ(b->parent(), a);
        EXPECT_EQ(c->parent(), b);
        EXPECT_EQ(a->childCount(), 1);
        EXPECT_EQ(a->Path(), "A");
        EXPECT_EQ(c->Path(), "A/B/C");
        EXPECT_TRUE(engine.log().ContainsSubstring("Cannot parent 'A' under its own child"));
        // Takes B and C with it, so the next round builds its chain without this one beside it.
        engine.DestroyImmediate(a);
    }
}

TEST_F(EngineObjects, GetChildOutOfRangeGivesNullAndALogLine) {
    SceneObject* p = engine.CreateObject("P");
    SceneObject* first = engine.CreateObject("First", p);
    SceneObject* second = engine.CreateObject("Second", p);
    struct Case {
        int index;
        SceneObject* want;
    };
    // With two children the valid indices are 0 and 1, so 2 is the first one past the end and -1
    // the first one before the start.
    for (const Case& k : {Case{0, first}, Case{1, second}, Case{2, nullptr}, Case{-1, nullptr}, Case{100, nullptr}}) {
        SCOPED_TRACE(k.index);
        engine.log().Clear();
        EXPECT_EQ(p->GetChild(k.index), k.want);
        // Works in both directions: a bad index must log, and a good one must not.
        EXPECT_EQ(engine.log().ContainsSubstring("out of range for 'P'"), k.want == nullptr);
    }
    EXPECT_EQ(p->FindChild("Second"), second);
    EXPECT_EQ(p->FindChild("Third"), nullptr);
    EXPECT_EQ(second->siblingIndex(), 1);
}

// ---- Handles ---------------------------------------------------------------------------------

TEST_F(EngineObjects, RefsToDestroyedThingsAreFalseEvenAfterTheirSlotsAreReused) {
    // Counted before anything is made, so the comparison after the destroy also catches a child or
    // a component left behind in the table.
    const size_t before = engine.objects().LiveCount();
    SceneObject* a = engine.CreateObject("A");
    SceneObject* child = engine.CreateObject("Child", a);
    Probe* probe = a->AddComponent<Probe>();
    Ref<SceneObject> refA(a), refChild(child);
    Ref<Probe> refProbe(probe);
    // A second handle to the same component through its base type; it must turn false together
    // with the typed one.
    Ref<Component> refComponent(probe);
    ASSERT_TRUE(refA && refChild && refProbe && refComponent);
    // Copied now because `a` must not be read once it is destroyed, and the reuse check below
    // needs its slot index.
    const ObjectId oldA = a->id();

    engine.DestroyImmediate(a);
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refProbe);
    EXPECT_FALSE(refComponent);
    EXPECT_EQ(engine.objects().LiveCount(), before);

    // New objects take the freed slots; the old handles must not see them.
    bool reused = false;
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = engine.CreateObject("New" + std::to_string(i));
        o->AddComponent<Probe>();
        reused = reused || o->id().index == oldA.index;
    }
    // Guards the point of the test: if no new object had landed in A's old slot, the checks below
    // would pass without having tested reuse.
    ASSERT_TRUE(reused);
    EXPECT_FALSE(refA);
    EXPECT_EQ(refA.get(), nullptr);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refProbe);
    EXPECT_FALSE(refComponent);
}

// ---- Lifecycle order -------------------------------------------------------------------------

TEST_F(EngineObjects, ANewScriptIsCreatedAndEnabledAtOnceAndStartsBeforeItsFirstFrame) {
    Rec(engine.CreateObject("A"));
    // Both hooks have run by the time AddComponent returns; only OnStart waits for a frame.
    EXPECT_EQ(Journal(), (Lines{"A.OnCreate", "A.OnEnable"}));
    engine.Frame(kDt);
    EXPECT_EQ(Journal(), (Lines{"A.OnCreate", "A.OnEnable", "A.OnStart", "A.OnFrame", "A.OnLateFrame"}));
    Journal().clear();
    engine.Frame(kDt);  // the first fixed step falls in the second frame at 60 fps
    EXPECT_EQ(Journal(), (Lines{"A.OnPhysicsStep", "A.OnFrame", "A.OnLateFrame"}));
}

TEST_F(EngineObjects, AnInactiveObjectIsCreatedWhenFirstActivatedAndStartedOnce) {
    SceneObject* t = Inactive("T");
    Rec(t);
    engine.Frame(kDt);
    EXPECT_TRUE(Journal().empty());

    t->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"T.OnCreate", "T.OnEnable"}));
    // This off and on comes before the first frame, while OnStart is still owed, and the later one
    // comes after it has run. The expected journal has OnStart once, after the second OnEnable,
    // and OnCreate is not repeated by either.
    t->SetActive(false);
    t->SetActive(true);
    engine.Frame(kDt);
    t->SetActive(false);
    t->SetActive(true);
    engine.Frame(kDt);
    EXPECT_EQ(LifecycleJournal(), (Lines{"T.OnCreate", "T.OnEnable", "T.OnDisable", "T.OnEnable", "T.OnStart",
                                         "T.OnDisable", "T.OnEnable"}));
}

TEST_F(EngineObjects, ChildrenOfAnInactiveParentWaitForItAndActivateAfterIt) {
    SceneObject* p = Inactive("P");
    SceneObject* c = engine.CreateObject("C", p);
    Rec(p);
    Rec(c);
    // activeSelf is the object's own switch, while activeInHierarchy also needs its ancestors to
    // be on. C keeps its own switch on throughout and follows P through the second one.
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(Journal().empty());

    p->SetActive(true);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_EQ(Journal(), (Lines{"P.OnCreate", "P.OnEnable", "C.OnCreate", "C.OnEnable"}));

    Journal().clear();
    p->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    // Parent before child holds for switching off as well; the order is not reversed.
    EXPECT_EQ(Journal(), (Lines{"P.OnDisable", "C.OnDisable"}));
}

TEST_F(EngineObjects, ADisabledScriptIsCreatedButNotEnabledOrStartedUntilEnabled) {
    SceneObject* o = Inactive("A");
    Recorder* r = Rec(o);
    // Disabled before the object is activated, so OnCreate is seen to depend on the object alone,
    // while OnEnable and OnStart also need the script's own switch.
    r->SetEnabled(false);
    o->SetActive(true);
    engine.Frame(kDt);
    engine.Frame(kDt);
    EXPECT_EQ(Journal(), (Lines{"A.OnCreate"}));
    EXPECT_FALSE(r->isActiveAndEnabled());

    r->SetEnabled(true);
    // Enabling runs OnEnable inside the call, but OnStart is left to the next frame.
    EXPECT_EQ(Journal(), (Lines{"A.OnCreate", "A.OnEnable"}));
    engine.Frame(kDt);
    EXPECT_EQ(LifecycleJournal(), (Lines{"A.OnCreate", "A.OnEnable", "A.OnStart"}));
    // LifecycleJournal leaves the per-frame hooks out, so the order of OnStart against OnFrame is
    // looked up in the full journal.
    EXPECT_LT(test::JournalIndex("A.OnStart"), test::JournalIndex("A.OnFrame"));
}

TEST_F(EngineObjects, AScriptMadeDuringAFrameStartsNextFrameBeforeAnyOfItsFrameHooks) {
    Recorder* a = Rec(engine.CreateObject("A"));
    a->onFrame = [this](Recorder& self) {
        self.onFrame = nullptr;
        Rec(engine.CreateObject("B"));
    };
    // B is made in the first of these frames and starts in the second.
    engine.Frame(kDt);
    engine.Frame(kDt);
    const int start = test::JournalIndex("B.OnStart");
    // Presence is checked before order, because a negative index for a missing line would pass the
    // less-than checks below.
    ASSERT_GE(start, 0);
    for (const char* hook : {"B.OnFrame", "B.OnLateFrame", "B.OnPhysicsStep"}) {
        SCOPED_TRACE(hook);
        const int first = test::JournalIndex(hook);
        ASSERT_GE(first, 0);
        EXPECT_LT(start, first);
    }
    // Only the start is put off: B was enabled during A's OnFrame, in the same frame and before
    // the late hooks.
    EXPECT_LT(test::JournalIndex("B.OnEnable"), test::JournalIndex("A.OnLateFrame"));
}

// Frame hooks run in enable order for the scripts listed when the round began: one switched off
// before its turn misses it, and one switched off and on again waits for the next frame, last.
TEST_F(EngineObjects, ScriptsSwitchedDuringTheFrameRoundKeepTheEnableOrder) {
    struct Case {
        const char* what;
        bool onAgain;
        Lines firstFrame;
        Lines secondFrame;
    };
    const Case cases[] = {
        {"switched off", false, {"A.OnFrame", "C.OnFrame"}, {"A.OnFrame", "C.OnFrame"}},
        {"switched off and on", true, {"A.OnFrame", "C.OnFrame"}, {"A.OnFrame", "C.OnFrame", "B.OnFrame"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new engine for each case, so scripts left from the case before do not join the round
        // and its order.
        Engine e;
        Recorder* a = e.CreateObject("A")->AddComponent<Recorder>();
        Recorder* b = e.CreateObject("B")->AddComponent<Recorder>();
        e.CreateObject("C")->AddComponent<Recorder>();
        // Gets OnStart done, so the frames measured below hold only running scripts.
        e.Frame(kDt);
        a->onFrame = [b, &k](Recorder& self) {
            self.onFrame = nullptr;
            b->SetEnabled(false);
            if (k.onAgain) b->SetEnabled(true);
        };
        auto framesOf = [](const Lines& journal) {
            Lines out;
            for (const std::string& line : journal)
                if (line.ends_with(".OnFrame")) out.push_back(line);
            return out;
        };
        Journal().clear();
        e.Frame(kDt);
        EXPECT_EQ(framesOf(Journal()), k.firstFrame);
        Journal().clear();
        e.Frame(kDt);
        EXPECT_EQ(framesOf(Journal()), k.secondFrame);
    }
}

TEST_F(EngineObjects, AHookThatSwitchesItsOwnObjectOffStopsTheRestOfItsActivation) {
    struct Case {
        const char* hook;
        Lines firstActivation;
    };
    // Switching off in OnCreate comes before R1 was enabled, so no OnDisable is due. Switching off
    // in OnEnable comes after it, so OnDisable follows to close the pair. In both cases R2 and the
    // child C are never reached.
    const Case cases[] = {
        {"OnCreate", {"R1.OnCreate"}},
        {"OnEnable", {"R1.OnCreate", "R1.OnEnable", "R1.OnDisable"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hook);
        Journal().clear();
        SceneObject* t = Inactive("T");
        Recorder* r1 = Rec(t, "R1");
        Rec(t, "R2");
        Rec(engine.CreateObject("C", t));
        Recorder::Action off = [](Recorder& self) { self.object().SetActive(false); };
        (std::string(k.hook) == "OnCreate" ? r1->onCreate : r1->onEnable) = off;

        t->SetActive(true);
        EXPECT_FALSE(t->activeSelf());
        EXPECT_FALSE(t->activeInHierarchy());
        EXPECT_EQ(Journal(), k.firstActivation);
        engine.Frame(kDt);
        EXPECT_EQ(Journal(), k.firstActivation);  // nothing started

        // Once the hook lets it, activation finishes where it stopped.
        r1->onCreate = r1->onEnable = nullptr;
        Journal().clear();
        t->SetActive(true);
        // R1 has had its OnCreate and does not get it again, but it is enabled anew. R2 and C,
        // which the first attempt did not reach, now get both hooks.
        EXPECT_EQ(Journal(), (Lines{"R1.OnEnable", "R2.OnCreate", "R2.OnEnable", "C.OnCreate", "C.OnEnable"}));
        engine.DestroyImmediate(t);
    }
}

// ---- Destruction -----------------------------------------------------------------------------

TEST_F(EngineObjects, DestroyIsDeferredToTheFrameEndAndDestroyImmediateActsAtOnce) {
    struct Case {
        const char* name;
        bool component;
        bool immediate;
    };
    const Case cases[] = {
        {"deferred object", false, false},
        {"immediate object", false, true},
        {"deferred component", true, false},
        {"immediate component", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Journal().clear();
        SceneObject* p = engine.CreateObject("P");
        Recorder* rp = Rec(p);
        SceneObject* c = engine.CreateObject("C", p);
        Rec(c);
        // Lets the scripts start first; otherwise OnStart would turn up in the lifecycle lines of
        // the deferred cases, which run another frame later.
        engine.Frame(kDt);
        Journal().clear();
        // The raw pointers may dangle after the destroy, so what survived is asked through
        // handles.
        Ref<SceneObject> refP(p), refC(c);
        Ref<Recorder> refRec(rp);

        if (k.component) k.immediate ? engine.DestroyImmediate(rp) : engine.Destroy(rp);
        else k.immediate ? engine.DestroyImmediate(p) : engine.Destroy(p);
        if (!k.immediate) {
            EXPECT_TRUE(refRec) << "still there until the frame ends";
            EXPECT_TRUE(LifecycleJournal().empty());
            engine.Frame(kDt);
        }
        EXPECT_FALSE(refRec);
        // Destroying the component leaves its object and the child alone; destroying the object
        // takes both.
        EXPECT_EQ(bool(refP), k.component);
        EXPECT_EQ(bool(refC), k.component);
        const Lines j = LifecycleJournal();
        EXPECT_LT(test::JournalIndex("P.OnDisable"), test::JournalIndex("P.OnDestroy"));
        EXPECT_GE(test::JournalIndex("P.OnDisable"), 0);
        if (k.component) {
            EXPECT_EQ(j, (Lines{"P.OnDisable", "P.OnDestroy"}));
            EXPECT_EQ(p->GetComponent<Recorder>(), nullptr);
            EXPECT_TRUE(c->activeInHierarchy());
            engine.DestroyImmediate(p);
        } else {
            // One OnDisable and one OnDestroy for each of P and C. Only the order within each
            // script is checked here, not the order between the two.
            EXPECT_EQ(j.size(), 4u);
            EXPECT_GE(test::JournalIndex("C.OnDisable"), 0);
            EXPECT_LT(test::JournalIndex("C.OnDisable"), test::JournalIndex("C.OnDestroy"));
        }
    }
}

TEST_F(EngineObjects, AnObjectDestroyedDuringAFrameFinishesThatFrameFirst) {
    SceneObject* o = engine.CreateObject("A");
    Recorder* r = Rec(o);
    engine.Frame(kDt);
    r->onFrame = [this](Recorder& self) {
        engine.Destroy(&self.object());
        engine.Destroy(&self.object());  // asking twice changes nothing
    };
    Journal().clear();
    engine.Frame(kDt);
    // The request is made in OnFrame, yet OnLateFrame still runs; the teardown comes after it, and
    // the second request adds no second OnDisable or OnDestroy.
    EXPECT_EQ(Journal(), (Lines{"A.OnPhysicsStep", "A.OnFrame", "A.OnLateFrame", "A.OnDisable", "A.OnDestroy"}));
    Journal().clear();
    engine.Frame(kDt);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(EngineObjects, DestroyRunsOnlyTheHooksThatMatchWhatTheObjectWentThrough) {
    struct Case {
        const char* name;
        bool everActive;
        bool activeNow;
        Lines want;
    };
    // OnDisable answers an OnEnable that is still open, and OnDestroy answers an OnCreate. A
    // deactivated object has already had its OnDisable, and one that was never active had neither
    // hook, so it goes silently.
    const Case cases[] = {
        {"active", true, true, {"A.OnDisable", "A.OnDestroy"}},
        {"deactivated", true, false, {"A.OnDestroy"}},
        {"never active", false, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t before = engine.objects().LiveCount();
        SceneObject* o = Inactive("A");
        Rec(o);
        if (k.everActive) o->SetActive(true);
        o->SetActive(k.activeNow);
        Journal().clear();
        engine.DestroyImmediate(o);
        EXPECT_EQ(Journal(), k.want);
        EXPECT_EQ(engine.objects().LiveCount(), before);
    }
}

// A destroy started from OnDestroy runs while the outer one is still going through its own list;
// the second round runs on the working lists the first one left behind.
TEST_F(EngineObjects, DestroyImmediateFromOnDestroyTakesBothTreesWhole) {
    const size_t before = engine.objects().LiveCount();
    auto build = [this] {
        SceneObject* other = engine.CreateObject("Other");
        Rec(other, "Other");
        Rec(engine.CreateObject("OtherChild", other), "OtherChild");
        SceneObject* a = engine.CreateObject("A");
        // Two scripts on the same object need labels of their own, as the object's name would not
        // tell them apart. Every build captures its own new `other`.
        Rec(a, "A1")->onDestroy = [this, other](Recorder&) { engine.DestroyImmediate(other); };
        Rec(a, "A2");
        Rec(engine.CreateObject("AChild", a), "AChild");
        return a;
    };
    for (const char* round : {"first", "again"}) {
        SCOPED_TRACE(round);
        SceneObject* a = build();
        Journal().clear();
        engine.DestroyImmediate(a);
        // A's whole tree is disabled before its first OnDestroy. That hook then runs the complete
        // teardown of the other tree, disables first, and only afterwards does the outer destroy
        // go on with A2 and AChild.
        EXPECT_EQ(Journal(), (Lines{"A1.OnDisable", "A2.OnDisable", "AChild.OnDisable", "A1.OnDestroy",
                                    "Other.OnDisable", "OtherChild.OnDisable", "Other.OnDestroy",
                                    "OtherChild.OnDestroy", "A2.OnDestroy", "AChild.OnDestroy"}));
        EXPECT_EQ(engine.objects().LiveCount(), before);
    }
}

TEST_F(EngineObjects, DestroyImmediateFromAHookOfAnObjectBeingSwitchedWaitsForTheFrameEnd) {
    struct Case {
        const char* name;
        bool child;  // the hook sits on a child of the object switched
        std::function<void(SceneObject*)> trigger;
        // A pointer to member lets each row name the hook that will ask for the destroy, so a
        // single loop body serves all rows.
        Recorder::Action Recorder::*hook;
    };
    Engine* e = &engine;
    const Case cases[] = {
        {"OnDisable while deactivated", false, [](SceneObject* o) { o->SetActive(false); }, &Recorder::onDisable},
        {"OnDisable of a child while deactivated", true, [](SceneObject* o) { o->SetActive(false); },
         &Recorder::onDisable},
        {"OnDisable while destroyed", false, [e](SceneObject* o) { e->DestroyImmediate(o); }, &Recorder::onDisable},
        {"OnEnable while activated", false, [](SceneObject* o) { o->SetActive(true); }, &Recorder::onEnable},
        {"OnCreate of a child while activated", true, [](SceneObject* o) { o->SetActive(true); }, &Recorder::onCreate},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t before = engine.objects().LiveCount();
        SceneObject* o = engine.CreateObject("O");
        SceneObject* c = engine.CreateObject("C", o);
        Rec(o, "First");
        Rec(o, "Second");
        // The rows for OnEnable and OnCreate need an object that is off, so that the trigger can
        // switch it on. It must happen before Hooked is added: on an active object its OnCreate
        // and OnEnable would be over before the action is attached.
        if (k.hook != &Recorder::onDisable) o->SetActive(false);
        Recorder* r = Rec(k.child ? c : o, "Hooked");
        // Leaves a script still to be visited after the hook returns, so the walk goes on over an
        // object whose destruction has been asked for.
        Rec(k.child ? c : o, "After");
        r->*k.hook = [this, o](Recorder&) { engine.DestroyImmediate(o); };
        Journal().clear();
        k.trigger(o);
        engine.Frame(kDt);
        // Checked after a frame, because a destroy asked for in the middle of a switch may be
        // waiting until then. The count must be exactly what it was, with the child and all the
        // scripts gone.
        EXPECT_EQ(engine.objects().LiveCount(), before);
        EXPECT_GE(test::JournalIndex("Hooked.OnDestroy"), 0);
    }
}

// ---- Cloning ---------------------------------------------------------------------------------

TEST_F(EngineObjects, InstantiatePointsInternalReferencesAtTheCloneAndKeepsExternalOnes) {
    const OpInfo* ping = Registry().Find<Probe>()->FindOp("Ping");
    const OpInfo* takeProbe = Registry().Find<Probe>()->FindOp("TakeProbe");
    ASSERT_TRUE(ping && takeProbe);

    SceneObject* outside = engine.CreateObject("Outside");
    Probe* px = outside->AddComponent<Probe>();
    SceneObject* holder = engine.CreateObject("Holder");
    // Inactive, so its scripts stay uncreated and any OnCreate recorded below must come from a
    // clone.
    SceneObject* tpl = Inactive("Tpl", holder);
    tpl->transform().SetLocalPosition({1, 2, 3});
    Probe* p0 = tpl->AddComponent<Probe>();
    std::vector<Recorder*> created;
    Rec(tpl)->onCreate = [&created](Recorder& self) { created.push_back(&self); };
    SceneObject* part = engine.CreateObject("Part", tpl);
    Probe* p1 = part->AddComponent<Probe>();
    p0->count = 7;
    // p0 refers to things inside the template's tree and p1 to things outside it, each through an
    // object handle and a component handle. Cloning must redirect the first pair and leave the
    // second alone.
    p0->target = part;
    p0->peer = p1;
    p1->target = outside;
    p1->peer = px;
    auto entry = [&](EngineObject* target, const OpInfo* op, EngineObject* arg) {
        // An entry finds its target by id and table rather than by pointer. The argument stays at
        // its default unless one is given.
        EventEntry e{target->id(), &engine.objects(), op, {}};
        if (arg) {
            e.arg.kind = ArgKind::Object;
            e.arg.id = arg->id();
            e.arg.table = &engine.objects();
        }
        return e;
    };
    // The three entries cover an internal target, an external target, and an internal target whose
    // argument is internal too.
    p0->onFire.AddEntry(entry(p1, ping, nullptr));
    p0->onFire.AddEntry(entry(px, ping, nullptr));
    p0->onFire.AddEntry(entry(p0, takeProbe, p1));

    SceneObject* stage = engine.CreateObject("Stage");
    SceneObject* clone = engine.Instantiate(*tpl, stage);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->parent(), stage);
    // The clone is switched on although its template is off; passing false as the last argument,
    // as at the end of this test, leaves it asleep.
    EXPECT_TRUE(clone->activeInHierarchy());
    EXPECT_FALSE(tpl->activeSelf());
    ExpectNear({1, 2, 3}, clone->transform().localPosition(), "local position copied");
    ASSERT_EQ(clone->childCount(), 1);
    SceneObject* clonePart = clone->GetChild(0);
    Probe* c0 = clone->GetComponent<Probe>();
    Probe* c1 = clonePart->GetComponent<Probe>();
    ASSERT_TRUE(c0 && c1);
    EXPECT_NE(c0, p0);
    EXPECT_EQ(c0->count, 7);

    EXPECT_EQ(c0->target.get(), clonePart);
    EXPECT_EQ(c0->peer.get(), c1);
    EXPECT_EQ(c1->target.get(), outside);
    EXPECT_EQ(c1->peer.get(), px);
    EXPECT_EQ(p0->target.get(), part);  // the template keeps its own
    EXPECT_EQ(p0->peer.get(), p1);

    c0->Fire();
    // The clone's event must reach the clone's own part and the shared outside probe once each. p1
    // still at 0 shows that nothing went to the template.
    EXPECT_EQ(c1->pings, 1);
    EXPECT_EQ(px->pings, 1);
    EXPECT_EQ(p1->pings, 0);
    EXPECT_EQ(c0->takenProbe.get(), c1);
    // Firing the template afterwards shows that its entries were not redirected when the clone was
    // made.
    p0->Fire();
    EXPECT_EQ(p1->pings, 1);
    EXPECT_EQ(p0->takenProbe.get(), p1);

    // Only the clone came to life; the template's script was never created.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(&created[0]->object(), clone);

    SceneObject* asleep = engine.Instantiate(*tpl, stage, false);
    EXPECT_FALSE(asleep->activeInHierarchy());
    EXPECT_EQ(created.size(), 1u);
}

// ---- Look-ups --------------------------------------------------------------------------------

TEST_F(EngineObjects, LookUpsSeeActiveObjectsAndPathsSeeInactiveOnesToo) {
    SceneObject* a = engine.CreateObject("A");
    a->tag = "Player";
    // Carries the same tag as its active parent, so the tag look-ups below must leave it out.
    SceneObject* a1 = Inactive("A1", a);
    a1->tag = "Player";
    SceneObject* b = Inactive("B");
    Probe* pb = b->AddComponent<Probe>();
    SceneObject* c = engine.CreateObject("C");
    Probe* pc = c->AddComponent<Probe>();

    EXPECT_EQ(engine.FindObjectOfType<Probe>(), pc);
    // Passing true lets inactive objects count, and B's probe then comes ahead of C's.
    EXPECT_EQ(engine.FindObjectOfType<Probe>(true), pb);
    EXPECT_EQ(engine.FindObjectsOfType<Probe>(), (std::vector<Probe*>{pc}));
    EXPECT_EQ(engine.FindObjectsOfType<Probe>(true), (std::vector<Probe*>{pb, pc}));
    EXPECT_EQ(engine.FindWithTag("Player"), a);
    EXPECT_EQ(engine.FindAllWithTag("Player"), (std::vector<SceneObject*>{a}));
    EXPECT_EQ(engine.FindWithTag("Nobody"), nullptr);

    struct Case {
        const char* path;
        SceneObject* want;
    };
    // A path has to match down to its last part: A/A1/Deeper gives null, not the nearest object
    // that exists.
    for (const Case& k : {Case{"A", a}, Case{"A/A1", a1}, Case{"B", b}, Case{"A/Missing", nullptr},
                          Case{"A/A1/Deeper", nullptr}, Case{"Nowhere", nullptr}, Case{"", nullptr}}) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(engine.FindByPath(k.path), k.want);
    }

    engine.Destroy(c);
    engine.Frame(kDt);
    // B's probe is still there but inactive, so the plain look-up finds nothing.
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
}

// ---- Kept across loads -----------------------------------------------------------------------

// Two loads staged side by side, as async loads may be: activating one moves exactly its roots,
// in their order, and leaves the other staged and silent until it is discarded.
TEST_F(EngineObjects, ActivatingStagedRootsTakesOnlyThoseRootsInTheirOrder) {
    Scene* scene = engine.CreateScene("Yard");
    engine.CreateObject("Old");
    std::vector<SceneObject*> first, second;
    for (const char* name : {"A", "B", "C"}) {
        // The two loads are created in turn, A, OtherA, B, OtherB and so on, so taking a run of
        // neighbouring staged roots would pick up the wrong ones.
        first.push_back(engine.CreateStagedObject(name, nullptr));
        second.push_back(engine.CreateStagedObject(std::string("Other") + name, nullptr));
    }
    Rec(engine.CreateStagedObject("Leaf", first[2]));
    // second[1] is OtherB. Its script must stay out of the journal when the first load is
    // activated, while Leaf's script, below the root C, must appear.
    Rec(second[1]);
    EXPECT_TRUE(Journal().empty());

    engine.ActivateStagedRoots(*scene, first);
    std::vector<std::string> names;
    for (SceneObject* root : scene->roots) names.push_back(root->name);
    // The activated roots go after those already in the scene.
    EXPECT_EQ(names, (Lines{"Old", "A", "B", "C"}));
    EXPECT_EQ(Journal(), (Lines{"Leaf.OnCreate", "Leaf.OnEnable"}));
    for (SceneObject* o : second) {
        EXPECT_EQ(o->scene(), nullptr) << o->name;
        EXPECT_FALSE(o->activeInHierarchy()) << o->name;
    }
    EXPECT_EQ(engine.FindByPath("OtherB"), nullptr);

    Journal().clear();
    engine.DiscardStaged(second);
    EXPECT_TRUE(Journal().empty());  // never created, so nothing to destroy
    engine.Frame(kDt);
    // Discarding the second load and running a frame leaves the activated tree intact.
    EXPECT_EQ(engine.FindByPath("C/Leaf"), first[2]->children()[0]);
}

TEST(EngineKeepAcrossLoads, KeptObjectsSurviveSingleLoadsWithTheirWholeTree) {
    test::TestTypesFirst types;
    // Declared before the engine, so the content folder outlives the engine that reads from it.
    test::TempContent content;
    content.WriteScene("Next", R"({"objects":[{"name":"Fresh"}]})");
    Engine engine(content.options());

    SceneObject* kept = engine.CreateObject("Kept");
    SceneObject* keptChild = engine.CreateObject("KeptChild", kept);
    keptChild->AddComponent<Recorder>();
    SceneObject* gone = engine.CreateObject("Gone");
    gone->AddComponent<Recorder>();
    Ref<SceneObject> refKept(kept), refChild(keptChild), refGone(gone);
    engine.KeepAcrossLoads(keptChild);  // keeps the root it belongs to
    EXPECT_TRUE(kept->scene()->keepsAcrossLoads);
    EXPECT_TRUE(keptChild->activeInHierarchy());
    Journal().clear();

    // The second pass replaces a scene of the same name, and shows that being kept is not used up
    // by one load.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_NE(engine.sceneManager().LoadSceneNow("Next", LoadMode::Single), nullptr);
        EXPECT_TRUE(refKept);
        EXPECT_TRUE(refChild);
        EXPECT_TRUE(keptChild->activeInHierarchy());
        EXPECT_EQ(engine.FindByPath("Kept/KeptChild"), keptChild);
        EXPECT_NE(engine.FindByPath("Fresh"), nullptr);
        EXPECT_EQ(engine.activeScene()->name, "Next");
    }
    EXPECT_FALSE(refGone);
    // Gone is torn down once, by the first load. KeptChild has a Recorder too, and its absence
    // here shows that the loads did not switch it off and on.
    EXPECT_EQ(Journal(), (Lines{"Gone.OnDisable", "Gone.OnDestroy"}));
}

// ---- Per-engine class state ------------------------------------------------------------------

struct Counter {
    int n = 0;
};

TEST(EngineStatics, EachEngineHasItsOwnClassStateAndSingletonSlots) {
    test::TestTypesFirst types;
    Engine first, second;
    // Written in one engine before the other is asked, so shared storage would show 5 in the
    // second engine instead of the default 0.
    first.Statics<Counter>().n = 5;
    EXPECT_EQ(second.Statics<Counter>().n, 0);
    EXPECT_EQ(&first.Statics<Counter>(), &first.Statics<Counter>());

    Solo* one = first.CreateObject("One")->AddComponent<Solo>();
    EXPECT_EQ(FindOnDemand<Solo>(first), one);
    // The second engine must not see the first one's instance; it has nothing to find until it
    // gets its own.
    EXPECT_EQ(FindOnDemand<Solo>(second), nullptr);
    Solo* two = second.CreateObject("Two")->AddComponent<Solo>();
    EXPECT_EQ(FindOnDemand<Solo>(second), two);
    EXPECT_EQ(FindOnDemand<Solo>(first), one);

    // A later instance does not take the slot; once the first is gone the look-up finds it.
    Solo* later = first.CreateObject("Later")->AddComponent<Solo>();
    EXPECT_EQ(FindOnDemand<Solo>(first), one);
    // Destroys the whole object that holds the first instance, so `one` must not be used after
    // this.
    first.DestroyImmediate(&one->object());
    EXPECT_EQ(FindOnDemand<Solo>(first), later);
    EXPECT_EQ(FindOnDemand<Solo>(second), two);
}

}  // namespace
}  // namespace kh
