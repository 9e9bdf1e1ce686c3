// Scene event relays: lifecycle and delayed lists, countdowns, call relays, button relays, carry and attention zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UI.h"
#include "game/activities/ButtonInvoker.h"
#include "game/activities/ConditionalTriggerEvents.h"
#include "game/activities/DelayTriggerEvent.h"
#include "game/activities/EventTriggers.h"
#include "game/activities/EventTriggersDelay.h"
#include "game/activities/LookAtTrigger.h"
#include "game/activities/MakeChildEvent.h"
#include "game/activities/TriggerEvents.h"
#include "game/core/GameTypes.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using Lines = std::vector<std::string>;

// One simulated frame in seconds. The frame numbers expected further down come from dividing a
// time by this step: 1 s is 60 frames, 2 s is 120, 3 s is 180, so changing it means working those
// out again.
constexpr float kDt = 1.0f / 60;

// A base class rather than a fixture constructor body, because C++ builds bases before members:
// the game and test types are registered before the engine member is constructed. Moving these
// calls into the constructor body of Relays would run them after the engine exists.
struct RelayTypesFirst {
    RelayTypesFirst() {
        UseGameTypes();
        test::UseTestTypes();
    }
};

class Relays : public ::testing::Test, protected RelayTypesFirst {
protected:
    Engine engine;
    // Journal shared by the listeners that Hear adds, in the order they ran. It lives as long as
    // the fixture, so a test that loops over cases has to clear it between them.
    Lines heard;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // Each call of `list` notes `what`.
    void Hear(EventList& list, std::string what) {
        // The text is captured by value because the list runs long after Hear has returned. The
        // journal is reached through the fixture pointer, so these listeners suit lists that live
        // in the fixture's own engine; tests with a local engine add their own lambdas.
        list.AddListener([this, what] { heard.push_back(what); });
    }
    // An object whose hooks have not run yet: fill its scripts, then switch it on.
    SceneObject* Inactive(const std::string& name) {
        SceneObject* o = engine.CreateObject(name);
        o->SetActive(false);
        return o;
    }
};

// Yaw in degrees of the way a rotation faces, measured from +Z toward +X.
float YawOf(const Quat& q) {
    // The height of the facing is dropped, so a pitched rotation gives the yaw of its flat
    // projection: facing (1, 5, 1) gives 45. The result lies between -180 and 180, so headings
    // near 180 have to be compared modulo a full turn.
    const Vec3 f = q * kForward;
    return glm::degrees(std::atan2(f.x, f.z));
}

// Degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b) {
    // The rotation that leads from b to a has a vector part as long as the sine of half the angle
    // and a w equal to its cosine. A quaternion and its negative are the same rotation, so w is
    // taken without its sign; otherwise two equal rotations could measure 360 degrees apart
    // instead of 0.
    const Quat d = a * glm::inverse(b);
    return glm::degrees(2 * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

// ---- Lifecycle relay -------------------------------------------------------------------------

TEST_F(Relays, EventTriggersRunTheirListsFromTheMatchingHooks) {
    struct Case {
        const char* name;
        // A null pointer means the lists are judged from creation on; otherwise the journal is
        // cleared once the object is running, so the startup lines don't count.
        void (*after)(SceneObject&, EventTriggers&);  // what happens once the object is up and running
        Lines expected;                               // lists heard from that point on
    };
    const Case cases[] = {
        {"starting active runs creation, enable, start", nullptr, {"awake", "enable", "start"}},
        {"off and on again runs disable then enable only",
         [](SceneObject& o, EventTriggers&) {
             o.SetActive(false);
             o.SetActive(true);
         },
         {"disable", "enable"}},
        {"the component switched off and on does the same",
         [](SceneObject&, EventTriggers& t) {
             t.SetEnabled(false);
             t.SetEnabled(true);
         },
         {"disable", "enable"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The journal still holds the previous case's lines, along with anything noted while its
        // object was destroyed after the check.
        heard.clear();
        // Built staged, as a scene load builds it, so the lists are in place before any hook.
        SceneObject* o = engine.CreateStagedObject("Relay", nullptr);
        auto* t = o->AddComponent<EventTriggers>();
        Hear(t->OnAwakeEvent, "awake");
        Hear(t->OnEnableEvent, "enable");
        Hear(t->OnStartEvent, "start");
        Hear(t->OnDisableEvents, "disable");
        engine.ActivateStagedRoots(*engine.CreateScene(k.name), {o});
        // Creation and enable run during activation, but start waits for the first frame, so
        // frames have to pass before the startup list is complete. The second one would show a
        // start that ran twice.
        Frames(2);
        if (k.after) {
            heard.clear();
            k.after(*o, *t);
            // Enable and disable are expected from the switch itself; these frames give a wrongly
            // repeated start the chance to show up in the journal.
            Frames(2);
        }
        EXPECT_EQ(heard, k.expected);
        engine.Destroy(o);
        Frames(1);
    }
}

// ---- Delayed enable relay --------------------------------------------------------------------

TEST_F(Relays, EventTriggersDelayFiresTheGivenTimeAfterEachEnable) {
    // Each case runs 200 frames and records the number of every frame the list ran on, so a late,
    // early or repeated run all fail the same comparison.
    struct Case {
        const char* name;
        float delay;
        float timeScale;
        int offAtFrame;       // switched off after this many frames (-1: never)
        int onAtFrame;        // and on again after this many (-1: never)
        Lines firedAtFrames;  // frame numbers (1 = the first frame after enabling) the list ran on
    };
    // Worked numbers: at half speed a frame advances the clock by 1/120 s, so one second takes 120
    // frames. Switched off after frame 30 and on after frame 40, the relay counts 60 new frames
    // and fires on 100; had it kept the 30 frames already waited, it would fire on 70.
    const Case cases[] = {
        {"no delay fires on the next frame", 0, 1, -1, -1, {"1"}},
        {"one second fires on the 60th frame", 1, 1, -1, -1, {"60"}},
        {"scaled time: half speed takes twice the frames", 1, 0.5f, -1, -1, {"120"}},
        {"switched off before the delay never fires", 1, 1, 30, -1, {}},
        {"switched on again waits the whole delay afresh", 1, 1, 30, 40, {"100"}},
        {"no delay, switched off at once, never fires", 0, 1, 0, -1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine e;
        e.time().timeScale = k.timeScale;
        SceneObject* o = e.CreateObject("Delay");
        // The object is inactive while it is filled, so that the enable which starts the wait sees
        // the case's delay and finds the listener in place.
        o->SetActive(false);
        auto* d = o->AddComponent<EventTriggersDelay>();
        d->EnableDelay = k.delay;
        int frame = 0;
        Lines fired;
        // The loop counter is captured by reference, so the listener notes the frame being run at
        // that moment. It is set to 0 before the object is switched on, so a run during the enable
        // itself would be noted as 0 and fail.
        d->OnEnableEvent.AddListener([&] { fired.push_back(std::to_string(frame)); });
        o->SetActive(true);
        // Frame 0 can't be handled inside the loop, which begins at 1: this switches the object
        // off again before any frame has passed, the tightest case for cancelling a pending run.
        if (k.offAtFrame == 0) o->SetActive(false);
        for (frame = 1; frame <= 200; ++frame) {
            e.Frame(kDt);
            if (frame == k.offAtFrame) o->SetActive(false);
            if (frame == k.onAtFrame) o->SetActive(true);
        }
        EXPECT_EQ(fired, k.firedAtFrames);
    }
}

// ---- Call relay ------------------------------------------------------------------------------

TEST_F(Relays, ConditionalTriggerEventsRunsItsListOnEachCallAndNothingWhenEmpty) {
    // The first call comes before any listener is added and must leave no trace: the journal holds
    // two lines for the two later calls, not three, so an early call is not saved up.
    auto* c = engine.CreateObject("Relay")->AddComponent<ConditionalTriggerEvents>();
    c->OnEvent();  // nothing to run yet
    Hear(c->OnTriggerEvent, "fired");
    c->OnEvent();
    c->OnEvent();
    EXPECT_EQ(heard, (Lines{"fired", "fired"}));
}

// ---- Countdown relay -------------------------------------------------------------------------

TEST_F(Relays, DelayTriggerEventCountsDownOnItsLabelThenHidesItAndRuns) {
    struct Case {
        const char* name;
        bool label;
        float time;
        int destroyLabelAt;  // frame the label's object is destroyed on (-1: never)
        Lines shown;         // label texts while it is shown, each change once
        int firesAt;         // frame the list runs on (0: during the call itself)
    };
    // The label shows the time left, rounded. With 3 s it changes from 3 to 2 near 2.5 s left, to
    // 1 near 1.5 s and to 0 near 0.5 s. The label destroyed on frame 20 still had about 1.67 s to
    // go, which rounds to 2, so no other text is ever seen.
    const Case cases[] = {
        // Rounded to whole seconds, so the last half second shows 0.
        {"a label counts down the seconds", true, 3, -1, {"3", "2", "1", "0"}, 180},
        {"without a label it waits the time", false, 2, -1, {}, 120},
        {"without a label or time it waits for the next frame", false, 0, -1, {}, 1},
        {"a label and no time runs at once", true, 0, -1, {}, 0},
        {"a label destroyed mid-count: the count goes on without it", true, 2, 20, {"2"}, 120},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine e;
        for (int i = 0; i < 3; ++i) e.Frame(kDt);  // a running game: the frame time is set
        auto* relay = e.CreateObject("Countdown")->AddComponent<DelayTriggerEvent>();
        SceneObject* labelObject = nullptr;
        if (k.label) {
            labelObject = e.CreateObject("Timer");
            relay->TimerText = Ref<RichText>(labelObject->AddComponent<RichText>());
            // The label starts hidden, so any text noted by the look below also proves that the
            // relay switched the object on.
            labelObject->SetActive(false);
        }
        int frame = 0;
        Lines fired, shown;
        relay->Events.AddListener([&] { fired.push_back(std::to_string(frame)); });
        // Notes the label's text if it is visible and differs from the last text noted, so 60
        // frames of the same number leave one entry. The null check covers the cases without a
        // label and the one whose label is destroyed on the way.
        auto look = [&] {
            RichText* l = relay->TimerText.get();
            if (l && l->object().activeSelf() && (shown.empty() || shown.back() != l->text)) shown.push_back(l->text);
        };
        relay->TriggerEvent(k.time);
        // Looks once before the first frame, while the counter is still 0, to catch the number
        // shown by the call itself. With a label and no time, the label must already be hidden
        // here, as nothing may be noted.
        look();
        for (frame = 1; frame <= 240; ++frame) {
            e.Frame(kDt);
            look();
            if (frame == k.destroyLabelAt) e.Destroy(labelObject);
        }
        EXPECT_EQ(shown, k.shown);
        // An assertion that ends the test, because the next check reads the first entry, which
        // would not exist if the list had never run. It also rules out a second run within the 240
        // frames.
        ASSERT_EQ(fired.size(), 1u);
        // Whole frames of 1/60 s land on zero within a frame of the time.
        EXPECT_NEAR(std::stoi(fired[0]), k.firesAt, k.label && k.time > 0 ? 1 : 0);
        // Skipped for the destroyed label, since its pointer no longer refers to a live object.
        if (k.label && k.destroyLabelAt < 0) {
            EXPECT_FALSE(labelObject->activeSelf());
        }
        // Log lines that name the label field are counted. A label lost on frame 20 is missing for
        // about 100 frames of counting yet may be reported once, while a relay that never had a
        // label must stay silent.
        size_t reports = 0;
        for (const LogLine& l : e.log().Lines()) reports += l.text.find("TimerText") != std::string::npos;
        EXPECT_EQ(reports, k.destroyLabelAt >= 0 ? 1u : 0u);
    }
}

// The second call comes 30 frames into the first count and must neither restart nor replace it:
// the first ends on frame 60 and the second on frame 90. A restarted count would leave the journal
// empty at the first check.
TEST_F(Relays, DelayTriggerEventCallsEachRunTheirOwnCountdown) {
    auto* relay = engine.CreateObject("Countdown")->AddComponent<DelayTriggerEvent>();
    Hear(relay->Events, "done");
    relay->TriggerEvent(1);
    Frames(30);
    relay->TriggerEvent(1);
    Frames(30);
    EXPECT_EQ(heard, (Lines{"done"}));
    Frames(30);
    EXPECT_EQ(heard, (Lines{"done", "done"}));
}

// ---- Button relay ----------------------------------------------------------------------------

TEST_F(Relays, ButtonInvokerRunsTheButtonsSceneEntriesThenItsListeners) {
    struct Case {
        const char* name;
        bool interactable;
        bool destroyButton;
        Lines expected;  // journal after two calls
        size_t reports;  // log lines about the button
    };
    const Case cases[] = {
        {"entries, then listeners, each call", true, false, {"Target.Ping", "listener", "Target.Ping", "listener"}, 0},
        // The relay stands in for the click's effect, so the button's own gate does not apply.
        {"a button that takes no input still runs its list",
         false,
         false,
         {"Target.Ping", "listener", "Target.Ping", "listener"},
         0},
        {"a destroyed button runs nothing and is reported once", true, true, {}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine e;
        // The journal belongs to the test types and not to the engine, so a fresh engine does not
        // empty it.
        test::Journal().clear();
        auto* target = e.CreateObject("Target")->AddComponent<test::Recorder>();
        auto* button = e.CreateObject("Button")->AddComponent<Button>();
        button->interactable = k.interactable;
        // A scene entry names its target by object id and its method by a reflected operation, as
        // loaded scene data does, whereas the listener below is plain code. Both write to one
        // journal, which makes their order visible.
        button->onClick.AddEntry(EventEntry{target->id(), &e.objects(), target->type()->FindOp("Ping"), {}});
        button->onClick.AddListener([] { test::Journal().push_back("listener"); });
        auto* invoker = e.CreateObject("Invoker")->AddComponent<ButtonInvoker>();
        invoker->Button = Ref<Button>(button);
        if (k.destroyButton) {
            e.Destroy(&button->object());
            // Destruction takes effect with the frame, so one has to pass before the relay is
            // called; until then it would still find the button.
            e.Frame(kDt);
        }
        // Drops whatever set-up and the extra frame noted, leaving the lines of the two calls
        // below.
        test::Journal().clear();
        invoker->OnClickInvokeButtton();
        invoker->OnClickInvokeButtton();
        EXPECT_EQ(test::Journal(), k.expected);
        size_t reports = 0;
        for (const LogLine& l : e.log().Lines()) reports += l.text.find("ButtonInvoker") != std::string::npos;
        EXPECT_EQ(reports, k.reports);
    }
}

// ---- Scene data ------------------------------------------------------------------------------

// Every relay built from scene data by its field names, the lists chaining across objects.
TEST_F(Relays, SceneDataFillsEveryRelayByNameAndListsChain) {
    SceneDocument doc;
    doc.path = "relays.json";
    // The added amounts are distinct powers of ten, so the sum tells which entries ran and how
    // often: 1 at creation, 10 at enable, 100 through the call relay and 1000 at the countdown's
    // end. 1111 means each ran once; a doubled enable would show as 1121.
    doc.text = R"({"objects":[
      {"id":"probe","name":"Probe","components":[{"type":"TestProbe"}]},
      {"id":"look","name":"Look"},
      {"id":"label","name":"Label","active":false,"components":[{"type":"RichText"}]},
      {"id":"button","name":"Button","components":[{"type":"Button","fields":{
         "onClick":[{"target":"#probe:TestProbe","call":"Say","arg":"clicked"}]}}]},
      {"id":"start","name":"Start","components":[{"type":"EventTriggers","fields":{
         "OnAwakeEvent":[{"target":"#probe:TestProbe","call":"Add","arg":1}],
         "OnEnableEvent":[{"target":"#probe:TestProbe","call":"Add","arg":10}],
         "OnStartEvent":[{"target":"#relay:ConditionalTriggerEvents","call":"OnEvent"}],
         "OnDisableEvents":[{"target":"#probe:TestProbe","call":"Say","arg":"off"}]}}]},
      {"id":"relay","name":"Relay","components":[{"type":"ConditionalTriggerEvents","fields":{
         "OnTriggerEvent":[{"target":"#probe:TestProbe","call":"Add","arg":100},
                           {"target":"#countdown:DelayTriggerEvent","call":"TriggerEvent","arg":2},
                           {"target":"#press:ButtonInvoker","call":"OnClickInvokeButtton"}]}}]},
      {"id":"countdown","name":"Countdown","components":[{"type":"DelayTriggerEvent","fields":{
         "Events":[{"target":"#probe:TestProbe","call":"Add","arg":1000}],
         "FocusPoint":"#look","foucsAuto":true,"TimerText":"#label"}}]},
      {"id":"press","name":"Press","components":[{"type":"ButtonInvoker","fields":{"Button":"#button"}}]},
      {"id":"later","name":"Later","components":[{"type":"EventTriggersDelay","fields":{
         "EnableDelay":3,"OnEnableEvent":[{"target":"#probe:TestProbe","call":"Ping"}]}}]},
      {"id":"carry","name":"Carry","components":[{"type":"MakeChildEvent","fields":{
         "TriggerTags":["Player","NPC"],"OnTriggerEnterEvent":[],"OnTriggerExitEvent":[]}}]},
      {"id":"attend","name":"Attend","components":[{"type":"LookAtTrigger","fields":{
         "TriggerTags":["Player"],"Looker":["#look",null],"OnTriggerEnterEvent":[],"OnTriggerExitEvent":[]}}]}
    ]})";
    std::string error;
    ASSERT_TRUE(ParseSceneText(doc, error)) << error;
    std::vector<SceneObject*> roots;
    // The whole tree is built before anything is activated, so a list can name an object that
    // stands later in the text, as the start list does with the relay. Activating while building
    // could run a list whose targets do not exist yet.
    ASSERT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
    engine.ActivateStagedRoots(*engine.CreateScene("Relays"), roots);
    auto* probe = engine.FindByPath("Probe")->GetComponent<test::Probe>();
    SceneObject* label = engine.FindByPath("Label");
    EXPECT_EQ(probe->added, 11);  // creation and enable so far; start comes with the first frame

    // Start runs in this frame and sets off the whole chain: the call relay adds 100, begins the
    // two-second countdown and presses the button, whose entry says "clicked". All of it lands
    // within the one frame.
    Frames(1);
    EXPECT_EQ(probe->added, 111);
    EXPECT_EQ(probe->said, "clicked");
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(label->GetComponent<RichText>()->text, "2");
    // This makes 119 frames. The countdown began during frame 1, so its 120 frames end near frame
    // 121: nothing may have run yet, and the three frames after this leave a frame of slack on
    // either side.
    Frames(118);
    EXPECT_EQ(probe->added, 111);
    Frames(3);  // two seconds after the countdown began
    EXPECT_EQ(probe->added, 1111);
    EXPECT_FALSE(label->activeSelf());
    // Now 179 frames have passed. The delayed relay was enabled before frame 1, so its 3 s end on
    // frame 180, and checking on both sides of that frame pins it exactly.
    Frames(57);
    EXPECT_EQ(probe->pings, 0);
    Frames(1);  // three seconds after enabling
    EXPECT_EQ(probe->pings, 1);
    engine.FindByPath("Start")->SetActive(false);
    // Read without running a frame: the disable list must run inside the switch itself, replacing
    // the earlier "clicked".
    EXPECT_EQ(probe->said, "off");

    auto* countdown = engine.FindByPath("Countdown")->GetComponent<DelayTriggerEvent>();
    EXPECT_EQ(countdown->FocusPoint.get(), engine.FindByPath("Look"));
    EXPECT_TRUE(countdown->foucsAuto);
    // The data names an object but the field holds a component, so loading has to find the
    // component of the field's type on that object. The button reference below works the same way.
    EXPECT_EQ(countdown->TimerText.get(), label->GetComponent<RichText>());
    EXPECT_EQ(engine.FindByPath("Press")->GetComponent<ButtonInvoker>()->Button.get(),
              engine.FindByPath("Button")->GetComponent<Button>());
    EXPECT_FLOAT_EQ(engine.FindByPath("Later")->GetComponent<EventTriggersDelay>()->EnableDelay, 3);
    EXPECT_EQ(engine.FindByPath("Carry")->GetComponent<MakeChildEvent>()->TriggerTags, (Lines{"Player", "NPC"}));
    auto* attend = engine.FindByPath("Attend")->GetComponent<LookAtTrigger>();
    // A null in the data keeps its place as an empty reference and is not dropped, so the list has
    // two slots. The assertion guards the indexed reads below it.
    ASSERT_EQ(attend->Looker.size(), 2u);
    EXPECT_EQ(attend->Looker[0].get(), engine.FindByPath("Look"));
    EXPECT_FALSE(attend->Looker[1]);
}

TEST_F(Relays, TheZoneTagListsDefaultToThePlayer) {
    // The scripts are built bare, without an object or engine, so these are the values a scene
    // gets when it leaves the fields out.
    EXPECT_EQ(MakeChildEvent().TriggerTags, (Lines{"Player"}));
    EXPECT_EQ(LookAtTrigger().TriggerTags, (Lines{"Player"}));
    EXPECT_FLOAT_EQ(EventTriggersDelay().EnableDelay, 0);
}

// ---- Zones: real triggers --------------------------------------------------------------------

// A 2 m trigger box at the origin and a half-metre body to the left of it, on a path through it.
class RelayZones : public Relays {
protected:
    PhysicsWorld& world = engine.Service<PhysicsWorld>();
    SceneObject* zone = engine.CreateObject("Zone");
    SceneObject* walker = engine.CreateObject("Walker");
    Rigidbody* body = nullptr;

    // The zone reaches 1 m from its centre and the walker 0.25 m, so they touch once the walker's
    // x passes -1.25. From -3 in steps of 0.1 that is the 18th step, at -1.2. Gravity is off so
    // that the walker keeps its height on the way.
    RelayZones() {
        zone->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        walker->tag = "Player";
        walker->transform().SetPosition({-3, 0.5f, 0.4f});
        walker->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        body = walker->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
    }
    // Moves the walker by `step` each frame, by code when kinematic, else by velocity.
    void Walk(const Vec3& step, int frames) {
        if (body->isKinematic()) {
            for (int i = 0; i < frames; ++i) {
                walker->transform().Translate(step);
                engine.Frame(kDt);
            }
        } else {
            // A velocity is distance per second, so the step is divided by the frame time: 0.1 m a
            // frame becomes 6 m/s. It is set back to zero afterwards, or the body would drift on
            // through later frames.
            body->SetVelocity(step / kDt);
            Frames(frames);
            body->SetVelocity({0, 0, 0});
        }
    }
};

TEST_F(RelayZones, MakeChildEventCarriesATaggedBodyUntilItLeaves) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic body" : "dynamic body");
        Engine e;
        // The same layout in a fresh engine per body kind.
        SceneObject* z = e.CreateObject("Zone");
        // The turn makes a wrong attachment visible: a child that kept its local pose instead of
        // its world pose would end up facing 30 degrees.
        z->transform().SetEulerAngles({0, 30, 0});
        auto* box = z->AddComponent<BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetTrigger(true);
        auto* carry = z->AddComponent<MakeChildEvent>();
        Lines seen;
        carry->OnTriggerEnterEvent.AddListener([&] { seen.push_back("enter"); });
        carry->OnTriggerExitEvent.AddListener([&] { seen.push_back("exit"); });
        SceneObject* w = e.CreateObject("Walker");
        w->tag = "Player";
        w->transform().SetPosition({-3, 0, 0});
        w->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        auto* rb = w->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetKinematic(kinematic);
        // The same two ways of moving as the fixture's walk, for the body in this loop's own
        // engine. The dynamic body gets one more frame after it is stopped, so that it is at rest
        // when the checks read its position.
        auto walk = [&](const Vec3& step, int frames) {
            if (kinematic) {
                for (int i = 0; i < frames; ++i) {
                    w->transform().Translate(step);
                    e.Frame(kDt);
                }
            } else {
                rb->SetVelocity(step / kDt);
                for (int i = 0; i < frames; ++i) e.Frame(kDt);
                rb->SetVelocity({0, 0, 0});
                e.Frame(kDt);
            }
        };

        walk({0.1f, 0, 0}, 28);  // to x -0.2, well inside
        ASSERT_EQ(seen, (Lines{"enter"}));
        EXPECT_EQ(w->parent(), z);
        // The world pose stayed as it was: the body did not turn with the zone's 30 degrees.
        EXPECT_NEAR(YawOf(w->transform().rotation()), 0, 1e-3);
        EXPECT_NEAR(w->transform().position().y, 0, 1e-3);

        // Moving the zone takes the body along, and it stays inside.
        const Vec3 before = w->transform().position();
        z->transform().Translate({0, 0, 4});
        // Several frames pass after the jump so that physics has the chance to report an exit or a
        // second enter. Zone and body moved together, so neither may appear.
        for (int i = 0; i < 5; ++i) e.Frame(kDt);
        EXPECT_NEAR(glm::length(w->transform().position() - (before + Vec3(0, 0, 4))), 0, 1e-3);
        EXPECT_EQ(seen, (Lines{"enter"}));

        // Out through the far side: back at the top of the scene where it stands.
        walk({0.1f, 0, 0}, 30);
        EXPECT_EQ(seen, (Lines{"enter", "exit"}));
        EXPECT_EQ(w->parent(), nullptr);
        bool root = false;
        // Having no parent is not enough: the body must also be back in its scene's root list,
        // which is searched here directly.
        for (SceneObject* r : w->scene()->roots) root |= r == w;
        EXPECT_TRUE(root);
        EXPECT_NEAR(w->transform().position().z, 4, 1e-3);
        EXPECT_GT(w->transform().position().x, 1.25f);
        EXPECT_NEAR(YawOf(w->transform().rotation()), 0, 1e-3);
    }
}

// The zone scripts share their tag loop: each listed tag the contact carries runs the list once,
// and the loop stops once a run has destroyed the contact.
TEST_F(RelayZones, EveryZoneRunsOncePerListedTagUntilItsListDestroysTheContact) {
    // The three endings differ in whether the contact is still alive when the loop reaches the
    // next tag. Destroyed at once, it is gone and the second "Player" is not tried; marked for the
    // frame's end, it still exists and both tags run.
    enum class Then { Nothing, DestroyContactNow, DestroyContactAtFrameEnd };
    struct Case {
        const char* what;
        Lines tags;
        Then then;
        int runs;
    };
    const Case cases[] = {
        {"a listed tag", {"NPC", "Player"}, Then::Nothing, 1},
        {"a tag listed twice", {"Player", "Player"}, Then::Nothing, 2},
        {"an unlisted tag", {"NPC"}, Then::Nothing, 0},
        {"the list destroys the contact at once", {"Player", "Player"}, Then::DestroyContactNow, 1},
        {"the contact goes at the frame's end", {"Player", "Player"}, Then::DestroyContactAtFrameEnd, 2},
    };
    enum class Kind { Triggers, MakeChild, LookAt };
    for (const Case& k : cases) {
        for (Kind kind : {Kind::Triggers, Kind::MakeChild, Kind::LookAt}) {
            SCOPED_TRACE(std::string(k.what) + (kind == Kind::Triggers    ? " / TriggerEvents"
                                                : kind == Kind::MakeChild ? " / MakeChildEvent"
                                                                          : " / LookAtTrigger"));
            Engine e;
            SceneObject* z = e.CreateObject("Zone");
            SceneObject* w = e.CreateObject("Walker");
            w->tag = "Player";
            auto* contact = w->AddComponent<BoxCollider>();
            // The tags and both lists belong to the common base, so one pointer serves all three
            // scripts and the checks below are the same for each.
            TriggerZone* zoneScript = nullptr;
            if (kind == Kind::Triggers) zoneScript = z->AddComponent<TriggerEvents>();
            else if (kind == Kind::MakeChild) zoneScript = z->AddComponent<MakeChildEvent>();
            else zoneScript = z->AddComponent<LookAtTrigger>();
            zoneScript->TriggerTags = k.tags;
            int enters = 0, exits = 0;
            auto destroy = [&] {
                if (k.then == Then::DestroyContactNow) e.DestroyImmediate(w);
                if (k.then == Then::DestroyContactAtFrameEnd) e.Destroy(w);
            };
            zoneScript->OnTriggerEnterEvent.AddListener([&] {
                ++enters;
                destroy();
            });
            // The hook is called directly, without physics and without running a frame. An object
            // marked for destruction at the frame's end therefore stays alive throughout the
            // check.
            zoneScript->OnTriggerEnter(*contact);
            EXPECT_EQ(enters, k.runs);
            // The exit hook needs a contact that still exists, so it is tried in the cases that
            // destroyed nothing.
            if (k.then != Then::Nothing) continue;
            zoneScript->OnTriggerExitEvent.AddListener([&] { ++exits; });
            zoneScript->OnTriggerExit(*contact);
            EXPECT_EQ(exits, k.runs);
        }
    }
}

TEST_F(RelayZones, MakeChildEventMatchesAnyListedTag) {
    auto* carry = zone->AddComponent<MakeChildEvent>();
    // The matching tag stands second, so a script that looked at the first entry alone would miss
    // the walker.
    carry->TriggerTags = {"NPC", "Player"};
    Hear(carry->OnTriggerEnterEvent, "enter");
    Walk({0.1f, 0, 0}, 28);
    EXPECT_EQ(heard, (Lines{"enter"}));
    EXPECT_EQ(walker->parent(), zone);
}

TEST_F(RelayZones, AnUnlistedTagChangesNothingInEitherZoneScript) {
    struct Case {
        const char* name;
        bool carry;
    };
    for (const Case& k : {Case{"MakeChildEvent", true}, Case{"LookAtTrigger", false}}) {
        SCOPED_TRACE(k.name);
        Engine e;
        e.Service<PhysicsWorld>();
        SceneObject* z = e.CreateObject("Zone");
        auto* box = z->AddComponent<BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetTrigger(true);
        SceneObject* looker = e.CreateObject("Looker");
        looker->transform().SetEulerAngles({0, 45, 0});
        Lines seen;
        if (k.carry) {
            auto* c = z->AddComponent<MakeChildEvent>();
            c->OnTriggerEnterEvent.AddListener([&] { seen.push_back("enter"); });
            c->OnTriggerExitEvent.AddListener([&] { seen.push_back("exit"); });
        } else {
            auto* l = z->AddComponent<LookAtTrigger>();
            l->Looker.push_back(Ref<SceneObject>(looker));
            l->OnTriggerEnterEvent.AddListener([&] { seen.push_back("enter"); });
            l->OnTriggerExitEvent.AddListener([&] { seen.push_back("exit"); });
        }
        SceneObject* w = e.CreateObject("Stranger");
        w->tag = "NPC";
        w->transform().SetPosition({-3, 0, 0.5f});
        w->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        auto* rb = w->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        // At 4 m/s the 120 frames cover 8 m, from x -3 to about 5, well past the zone. Ending
        // beyond 3 proves that the silence is due to the tag and not to a body that never arrived.
        rb->SetVelocity({4, 0, 0});
        for (int i = 0; i < 120; ++i) {
            e.Frame(kDt);
            // Checked in each frame, because a body attached on entering and released on leaving
            // would have no parent again by the end.
            if (w->parent()) ADD_FAILURE() << "reparented at frame " << i;
        }
        EXPECT_GT(w->transform().position().x, 3);  // it did pass through
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(w->parent(), nullptr);
        EXPECT_NEAR(YawOf(looker->transform().rotation()), 45, 1e-3);
    }
}

TEST_F(RelayZones, LookAtTriggerTurnsLookersOnlyWhenThereIsAnEnterList) {
    struct Case {
        const char* name;
        bool enterList;
        // The hook runs within a physics step and so sees the fixed step as its frame time. The
        // shares in the table fit 100 times that step, held at 1: 0.005 s gives 0.5, and 0.02 s
        // would give 2 and so turns them fully.
        float fixedStep;  // the frame time trigger hooks see
        float share;      // how far from the zone's heading toward the walker the lookers turn
    };
    const Case cases[] = {
        {"an enter list turns the lookers all the way", true, 0.02f, 1},
        {"a short step turns them part way", true, 0.005f, 0.5f},
        {"no enter list: nobody turns", false, 0.02f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine e;
        e.time().fixedDeltaTime = k.fixedStep;
        SceneObject* z = e.CreateObject("Zone");
        z->transform().SetPosition({2, 0, 1});
        z->transform().SetEulerAngles({0, 20, 0});
        auto* box = z->AddComponent<BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetTrigger(true);
        auto* look = z->AddComponent<LookAtTrigger>();
        // Lookers stand elsewhere and face elsewhere: neither matters to the turn.
        SceneObject* a = e.CreateObject("A");
        a->transform().SetPosition({5, 0, 5});
        a->transform().SetEulerAngles({10, -70, 0});
        SceneObject* b = e.CreateObject("B", a);
        b->transform().SetLocalPosition({0, 1, 0});
        // The second looker is a child of the first and is listed after it. Turning a parent
        // carries its children along, so in the reverse order the child's own turn would be
        // disturbed by the parent's.
        look->Looker = {Ref<SceneObject>(a), Ref<SceneObject>(b)};
        SceneObject* w = e.CreateObject("Walker");
        w->tag = "Player";
        w->transform().SetPosition({-1, 0.6f, 1.5f});
        w->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        auto* rb = w->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetKinematic(true);
        Lines seen;
        Vec3 at{0};  // where the walker stood when the lookers turned
        // The listener is added just for these cases, since whether the enter list is empty is the
        // very thing under test. The exit listener is there in all of them.
        if (k.enterList)
            look->OnTriggerEnterEvent.AddListener([&] {
                seen.push_back("enter");
                // Noted inside the enter list, because the walker keeps moving afterwards and its
                // final position would give another angle.
                at = w->transform().position();
            });
        look->OnTriggerExitEvent.AddListener([&] { seen.push_back("exit"); });
        const Quat aBefore = a->transform().rotation(), bBefore = b->transform().rotation();
        for (int i = 0; i < 25; ++i) {
            w->transform().Translate({0.1f, 0, 0});
            e.Frame(kDt);
        }

        if (!k.enterList) {
            EXPECT_TRUE(seen.empty());
            EXPECT_NEAR(AngleBetween(a->transform().rotation(), aBefore), 0, 0.01f);
            EXPECT_NEAR(AngleBetween(b->transform().rotation(), bBefore), 0, 0.01f);
        } else {
            ASSERT_EQ(seen, (Lines{"enter"}));
            // The angle is taken from the zone's position (2, 0, 1), not from the lookers'. A
            // walker entering at x 0.8, z 1.5 would lie at atan2(-1.2, 0.5), about -67.4 degrees;
            // half the way there from the zone's own 20 gives about -23.7.
            const float toward = glm::degrees(std::atan2(at.x - 2, at.z - 1));  // seen from the zone
            const float expected = 20 + k.share * (toward - 20);
            for (SceneObject* o : {a, b}) {
                const Vec3 f = o->transform().rotation() * kForward;
                // The first looker began with a 10 degree pitch, so a level facing shows that its
                // rotation was replaced and not merely turned further.
                EXPECT_NEAR(f.y, 0, 1e-4) << o->name << " kept a tilt";
                EXPECT_NEAR(YawOf(o->transform().rotation()), expected, 0.05f) << o->name;
            }
        }
        // Leaving runs the exit list either way.
        for (int i = 0; i < 30; ++i) {
            w->transform().Translate({0.1f, 0, 0});
            e.Frame(kDt);
        }
        EXPECT_EQ(seen.back(), "exit");
    }
}

TEST_F(RelayZones, LookAtTriggerSkipsAGoneLookerWithOneLogLine) {
    auto* look = zone->AddComponent<LookAtTrigger>();
    SceneObject* gone = engine.CreateObject("Gone");
    SceneObject* kept = engine.CreateObject("Kept");
    // A looker about to be destroyed, a live one and an empty slot. The live one stands behind the
    // destroyed one, so its turn proves that the loop carries on past a missing entry.
    look->Looker = {Ref<SceneObject>(gone), Ref<SceneObject>(kept), Ref<SceneObject>()};
    Hear(look->OnTriggerEnterEvent, "enter");
    engine.Destroy(gone);
    body->SetKinematic(true);
    walker->transform().SetPosition({-3, 0, 0});
    for (int pass = 0; pass < 2; ++pass) {
        // 60 steps of 0.1 m take the walker from x -3 to 3, and the second pass takes it back, so
        // it enters once from each side. It travels at z 0, which makes the expected headings
        // exactly -90 and then 90.
        const float dir = pass == 0 ? 1 : -1;
        Walk({0.1f * dir, 0, 0}, 60);
    }
    EXPECT_EQ(heard, (Lines{"enter", "enter"}));
    // The second pass came in from +X.
    EXPECT_NEAR(YawOf(kept->transform().rotation()), 90, 0.05f);
    // Counted over both passes and both entries that cannot be turned: the gone looker is not
    // reported again on the second entry, and the empty slot adds no line of its own.
    size_t lines = 0;
    for (const LogLine& l : engine.log().Lines()) lines += l.text.find("Looker[") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST(LookAtTriggerHeading, KeepsOnlyTheTurnAboutTheVerticalAxis) {
    struct Case {
        Vec3 direction;
        float yaw;  // degrees from +Z toward +X; the heading never tilts
    };
    // Height plays no part: (1, 5, 1) gives the same 45 degrees as (1, 0, 1). Directions with no
    // flat part, straight up, straight down or zero, have no heading to take and must give a yaw
    // of 0.
    const Case cases[] = {
        {{0, 0, 1}, 0},     {{1, 0, 0}, 90}, {{-1, 0, 0}, -90}, {{0, 0, -1}, 180}, {{1, 5, 1}, 45},
        {{-2, -3, 2}, -45}, {{0, 1, 0}, 0},  {{0, -2, 0}, 0},   {{0, 0, 0}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.direction.x << "," << k.direction.y << "," << k.direction.z);
        const Quat h = LookAtTrigger::HeadingToward(k.direction);
        EXPECT_NEAR(glm::length(h), 1, 1e-5);
        // With x and z at zero the quaternion can turn about the vertical axis alone, so no tilt
        // is possible whatever the yaw.
        EXPECT_FLOAT_EQ(h.x, 0);
        EXPECT_FLOAT_EQ(h.z, 0);
        // The difference is taken modulo a full turn, because facing backwards may come out as 180
        // or -180: -180 less 180 is -360, which leaves a remainder of 0.
        EXPECT_NEAR(std::abs(std::remainder(YawOf(h) - k.yaw, 360.0f)), 0, 1e-3);
    }
}

}  // namespace
}  // namespace kh
