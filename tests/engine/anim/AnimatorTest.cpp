// Animator: states, cross-fades, parameters, transitions, root motion, events, behaviours, controller swaps, bones,
// loading.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/IK.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using test::Journal;
using test::Probe;
using Lines = std::vector<std::string>;

// Takes the root motion itself, as a character controller would.
class MotionTaker : public Script {
public:
    static constexpr std::string_view kContentName = "TestMotionTaker";
    Vec3 taken{0, 0, 0};
    int calls = 0;
    // An enabled script with this method replaces the animator's own move of the object. Only the
    // sum is kept here and the object is never moved, so a test can compare `taken` with the path
    // the animator would otherwise have applied, and `calls` with the number of frames.
    void OnAnimatorMove() override {
        ++calls;
        taken += object().GetComponent<Animator>()->deltaPosition();
    }
};

// Swaps its animator's controller from inside an animation event.
class Swapper : public Script {
public:
    static constexpr std::string_view kContentName = "TestSwapper";
    void Swap(const std::string& name) {
        // `name` is the argument of an event that belongs to the controller being replaced.
        // Reading it only after SetController returns makes the test depend on the argument
        // outliving that controller's use; copying it first would hide the case.
        object().GetComponent<Animator>()->SetController(name);
        said = name;  // the argument must still be readable after the swap
    }
    std::string said;
    // The name given here is the one a controller's event writes under "call", so the JSON in the
    // swap test reaches this method through "Swap".
    static void Reflect(TypeBuilder<Swapper>& t) { t.op("Swap", &Swapper::Swap); }
};

// Notes each call as "label.Enter" / "label.Update" / "label.Exit" (layer > 0 adds "@layer").
class JournalBehaviour : public StateBehaviour {
public:
    static constexpr std::string_view kContentName = "TestJournalBehaviour";
    std::string label = "?";
    // `updates` is raised before it is compared and so starts at 1, which means the default of -1
    // never matches and no swap happens.
    int swapAfter = -1;  // swap the controller away after this many updates
    int updates = 0;
    void OnStateEnter(Animator&, int layer) override { Note("Enter", layer); }
    void OnStateUpdate(Animator& a, int layer) override {
        Note("Update", layer);
        // With swapAfter 2 the second update drops the controller, from inside that controller's
        // own step. The call comes last, so nothing here touches the behaviour afterwards.
        if (++updates == swapAfter) a.SetController("");
    }
    void OnStateExit(Animator&, int layer) override { Note("Exit", layer); }
    static void Reflect(TypeBuilder<JournalBehaviour>& t) {
        // These names are the keys a controller file may set under a behaviour's "fields".
        // `updates` is not among them, so it begins at 0 for a new behaviour.
        t.field("label", &JournalBehaviour::label).field("swapAfter", &JournalBehaviour::swapAfter);
    }

private:
    void Note(const char* what, int layer) {
        Journal().push_back(label + "." + what + (layer ? "@" + std::to_string(layer) : std::string()));
    }
};

// The module that makes this file's types known by name. The scripts go in with Add, while the
// behaviour goes through AddStateBehaviour, so that a state's "behaviours" list can name it as a
// "type". Needs names the module with the shared test types, Probe among them.
struct AnimatorTestTypes {
    using Needs = TypeModules<test::TestTypes>;
    static void Register(TypeRegistrar& r) {
        r.Add<MotionTaker, Script>();
        r.Add<Swapper, Script>();
        AddStateBehaviour<JournalBehaviour>(r);
    }
};

// Meant as a base class of the fixtures. C++ builds bases before members, so the types are
// installed by the time a fixture's `engine` member is constructed.
struct AnimatorTypesFirst : test::TestTypesFirst {
    AnimatorTypesFirst() { Registry().Install<AnimatorTestTypes>(); }
};

// Compares axis by axis, so `tol` bounds each component and not the distance between the points. A
// tolerance of 0 asks for exact equality.
void ExpectNear(const Vec3& want, const Vec3& got, float tol, const std::string& what) {
    EXPECT_NEAR(want.x, got.x, tol) << what;
    EXPECT_NEAR(want.y, got.y, tol) << what;
    EXPECT_NEAR(want.z, got.z, tol) << what;
}

// Counts lines, not occurrences: a line that holds the text twice counts once. The tests use it to
// show that a repeated mistake is logged a single time.
size_t LinesContaining(const Log& log, const std::string& text) {
    size_t n = 0;
    for (const auto& l : log.Lines())
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

// Gives each test an empty content folder and an engine reading from it. A test writes its
// controller files first, then makes a body, then steps frames by hand, so time moves only when
// the test says so.
class AnimatorTest : public ::testing::Test, protected AnimatorTypesFirst {
protected:
    // Steps of exactly 1/8 s add up without rounding.
    static constexpr float kStep = 0.125f;
    // Must stay above `engine`: members are built in the order they are declared, and the engine's
    // options come from this one. They are destroyed in reverse, so the engine goes before its
    // content does.
    test::TempContent content;
    Engine engine{content.options()};

    // `name` is the bare controller name, as an Animator's `controller` field holds it; folder and
    // extension are added here. The stream is a temporary that closes at the end of its statement,
    // so the text is on disk before the engine looks for it.
    void WriteController(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(content.root() + "/animators");
        std::ofstream(content.root() + "/animators/" + name + ".json") << text;
    }
    // Sets the field instead of calling SetController, as scene data would. The file has to exist
    // already: ParameterKindsAndMistakes reads parameter defaults from it before a single frame
    // has run.
    Animator* Body(const std::string& controller, const std::string& name = "Body") {
        SceneObject* o = engine.CreateObject(name);
        auto* a = o->AddComponent<Animator>();
        a->controller = controller;
        return a;
    }
    // Eight frames of the default step make one second, which is the unit most of the expected
    // numbers below are worked out in.
    void Run(int frames, float dt = kStep) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
};

// Two looping states with no way between them but Play and cross-fades.
constexpr const char* kTwoStates = R"({
  "layers": [ { "states": [
    { "name": "A", "length": 1, "loop": true },
    { "name": "B", "length": 2, "loop": true } ] } ] })";

// ---- States and cross-fades ------------------------------------------------------------------

TEST_F(AnimatorTest, PlaysTheDefaultStateAndSwitchesByName) {
    // The file names no defaultState, so the first state listed, A, is the one that starts. Two
    // steps of 0.125 s in its 1 s clip give the 0.25 checked below.
    WriteController("Two", kTwoStates);
    Animator* a = Body("Two");
    Run(2);
    EXPECT_EQ(a->CurrentStateName(0), "A");
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 0.25f, 1e-6f);

    // The third argument is normalised time, not seconds: 0.5 starts B one second into its 2 s
    // clip. The next step adds 0.125 / 2 = 0.0625, giving 0.5625.
    a->Play("B", -1, 0.5f);
    Run(1);
    EXPECT_TRUE(a->IsCurrentState(0, "B"));
    EXPECT_TRUE(a->IsCurrentState(0, Animator::StringToHash("B")));
    EXPECT_FALSE(a->IsInTransition(0));
    // Started at half way, then one step of a 2 s clip.
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 0.5f + kStep / 2, 1e-6f);

    // A state the layer does not have: one line however often, and the state stays.
    a->Play("Nowhere");
    a->Play("Nowhere");
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "B");
    EXPECT_EQ(LinesContaining(engine.log(), "no state 'Nowhere'"), 1u);
    // A layer it does not have.
    a->Play("A", 3);
    EXPECT_EQ(LinesContaining(engine.log(), "layer 3"), 1u);
    // Reading a layer that does not exist gives an empty name, so callers need no check of their
    // own beforehand.
    EXPECT_EQ(a->CurrentStateName(3), "");
}

// The clips last 1 s and 2 s, so a duration taken as a fraction of either would not end on the
// fourth step in both directions. Only a length in seconds gives 0.5 s = 4 steps here.
TEST_F(AnimatorTest, CrossFadeTakesItsFixedDurationWhateverTheClipLengths) {
    WriteController("Two", kTwoStates);
    Animator* a = Body("Two");
    Run(1);
    // Called between frames, so the very next step already counts toward the fade: 1 + 2 + 1 steps
    // reach 0.5 s. A transition that fires within a frame begins at zero instead, as the behaviour
    // test further down shows.
    a->CrossFadeInFixedTime("B", 0.5f);
    Run(1);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(a->CurrentStateName(0), "A") << "the state being left stays current during the fade";
    Run(2);  // 0.375 s into the fade
    EXPECT_TRUE(a->IsInTransition(0));
    Run(1);  // 0.5 s
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(a->CurrentStateName(0), "B");
    // B played through the whole fade: 0.5 s of a 2 s clip.
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 0.25f, 1e-6f);

    // Animator speed stretches the fade with the clips.
    a->speed = 2;
    a->CrossFadeInFixedTime("A", 0.5f);
    // At speed 2 a step of 0.125 s counts as 0.25 s, so two frames use up the 0.5 s fade.
    Run(2);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(a->CurrentStateName(0), "A");
}

// ---- Parameters and transitions --------------------------------------------------------------

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
    // Both directions wait for the same trigger and take no time, so a trigger left set would send
    // the state straight back. That makes the state's name enough to tell whether the trigger was
    // consumed.
    WriteController("Hop", R"({
      "parameters": [ { "name": "Go", "type": "trigger" }, { "name": "Unused", "type": "trigger" } ],
      "layers": [ { "states": [ { "name": "Idle", "loop": true }, { "name": "Jump", "loop": true } ],
        "transitions": [
          { "from": "Idle", "to": "Jump", "duration": 0, "conditions": [ { "param": "Go", "mode": "If" } ] },
          { "from": "Jump", "to": "Idle", "duration": 0, "conditions": [ { "param": "Go", "mode": "If" } ] } ] } ] })");
    Animator* a = Body("Hop");
    Run(1);
    a->SetTrigger("Go");
    a->SetTrigger("Go");  // setting twice is still one trigger
    a->SetTrigger("Unused");
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "Jump");
    EXPECT_FALSE(a->GetBool("Go")) << "consumed by the transition it fired";
    // The number of frames is odd on purpose of the check: at one transition a frame, a trigger
    // still set would go Idle, Jump, Idle and end in the wrong state. Two stored triggers would
    // end in Idle as well.
    Run(3);
    EXPECT_EQ(a->CurrentStateName(0), "Jump") << "a consumed trigger cannot fire the way back";
    EXPECT_TRUE(a->GetBool("Unused")) << "a trigger no transition used stays set";
    a->ResetTrigger("Unused");
    EXPECT_FALSE(a->GetBool("Unused"));
}

TEST_F(AnimatorTest, ParameterKindsAndMistakes) {
    WriteController("Params", R"({
      "parameters": [ { "name": "F", "type": "float", "default": 0.5 }, { "name": "I", "type": "int", "default": 3 },
                      { "name": "B", "type": "bool", "default": true } ],
      "layers": [ { "states": [ { "name": "S" } ] } ] })");
    Animator* a = Body("Params");
    // No frame has run yet, so reading a parameter must itself be enough to have the controller's
    // defaults in place.
    EXPECT_FLOAT_EQ(a->GetFloat("F"), 0.5f);
    EXPECT_EQ(a->GetInteger("I"), 3);
    EXPECT_TRUE(a->GetBool("B"));
    // A name and its hash address the same parameter, and the test mixes them: a write by id is
    // read back by name, and the other way round.
    const int id = Animator::StringToHash("F");
    a->SetFloat(id, 2.5f);
    EXPECT_FLOAT_EQ(a->GetFloat("F"), 2.5f);
    a->SetInteger("I", -4);
    EXPECT_EQ(a->GetInteger(Animator::StringToHash("I")), -4);

    // Wrong kind and missing names: one line each, values untouched.
    a->SetFloat("I", 1.0f);
    a->SetFloat("I", 1.0f);
    EXPECT_EQ(a->GetInteger("I"), -4);
    EXPECT_EQ(LinesContaining(engine.log(), "'I' is an int, not a float"), 1u);
    // The set and the get both miss, yet they share one log line. The line carries the hash and
    // not the name, which is why the expected text is built from StringToHash.
    a->SetBool("Missing", true);
    EXPECT_FALSE(a->GetBool("Missing"));
    EXPECT_EQ(
        LinesContaining(engine.log(), "no parameter with id " + std::to_string(Animator::StringToHash("Missing"))), 1u);
}

TEST_F(AnimatorTest, ExitTimeTransitions) {
    WriteController("Exit", R"({
      "parameters": [ { "name": "Flag", "type": "bool" } ],
      "layers": [ { "defaultState": "Once", "states": [
          { "name": "Once", "length": 1 }, { "name": "Loop", "length": 1, "loop": true }, { "name": "End" } ],
        "transitions": [
          { "from": "Once", "to": "Loop", "duration": 0, "hasExitTime": true, "exitTime": 0.7 },
          { "from": "Loop", "to": "End", "duration": 0, "hasExitTime": true, "exitTime": 0.5,
            "conditions": [ { "param": "Flag", "mode": "If" } ] } ] } ] })");
    Animator* a = Body("Exit");
    // Five steps stop at 0.625, just short of the 0.7 exit time, and the sixth reaches 0.75. Loop
    // then starts from 0; the 0.05 beyond the exit time is not carried over, or the times noted
    // below would be off.
    Run(5);  // 0.625
    EXPECT_EQ(a->CurrentStateName(0), "Once");
    Run(1);  // 0.75: past the exit time
    EXPECT_EQ(a->CurrentStateName(0), "Loop");

    // A looping state offers its exit time once per loop: the flag raised after this loop's
    // half-way point waits for the next loop's.
    Run(5);  // Loop at 0.625
    a->SetBool("Flag", true);
    // These steps go from 0.625 to 1.375 with the flag up. If the exit time meant "anywhere past
    // 0.5" and not the moment of crossing it, the first of them would already leave the loop.
    Run(6);  // 1.375
    EXPECT_EQ(a->CurrentStateName(0), "Loop");
    // This step lands exactly on 1.5, so reaching the exit time counts as crossing it.
    Run(1);  // 1.5
    EXPECT_EQ(a->CurrentStateName(0), "End");
}

// With Speed at 1 and Ground false, both Idle's own transition and the Any State one may fire, and
// Idle's is listed first. Idle's takes no time and the other takes 0.25 s, so IsInTransition tells
// which was chosen.
TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndSkipTheirOwnTarget) {
    WriteController("Any", R"({
      "parameters": [ { "name": "Ground", "type": "bool", "default": true }, { "name": "Speed", "type": "float" } ],
      "layers": [ { "states": [ { "name": "Idle", "loop": true }, { "name": "Move", "loop": true }, { "name": "Air", "loop": true } ],
        "transitions": [
          { "from": "Idle", "to": "Move", "duration": 0, "conditions": [ { "param": "Speed", "mode": "Greater", "threshold": 0.1 } ] },
          { "from": "Any State", "to": "Air", "duration": 0.25, "conditions": [ { "param": "Ground", "mode": "IfNot" } ] },
          { "from": "Air", "to": "Idle", "duration": 0, "conditions": [ { "param": "Ground", "mode": "If" } ] } ] } ] })");
    Animator* a = Body("Any");
    Run(1);
    a->SetFloat("Speed", 1);
    a->SetBool("Ground", false);
    Run(1);
    EXPECT_TRUE(a->IsInTransition(0)) << "Any State won over Idle's own transition";
    // The fade began at zero within the last frame, so it needs two further steps of 0.125 s to
    // finish.
    Run(2);
    EXPECT_EQ(a->CurrentStateName(0), "Air");
    // Ground is still false, so the Any State condition holds throughout. Were the target not
    // skipped, Air would keep fading into itself.
    Run(4);
    EXPECT_FALSE(a->IsInTransition(0)) << "Any State does not restart the state it leads to";
    a->SetBool("Ground", true);
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "Idle");
    // Speed is still 1, above the 0.1 threshold, yet Move is reached only now: landing in Idle and
    // leaving it take one frame each, even though neither transition has a duration.
    Run(1);
    EXPECT_EQ(a->CurrentStateName(0), "Move");
}

TEST_F(AnimatorTest, DampedFloatFollowsTheCriticallyDampedCurve) {
    WriteController("Damp", R"({ "parameters": [ { "name": "F", "type": "float" } ],
                                 "layers": [ { "states": [ { "name": "S" } ] } ] })");
    Animator* a = Body("Damp");
    const float dampTime = 0.5f;
    // With a damp time of 0.5 s this is 4 per second, so one second of stepping covers ωt from 0
    // to 4.
    const float omega = 2 / dampTime;
    // From rest toward 1: 1 - (1 + ωt) e^(-ωt), at any frame rate.
    for (float dt : {1.0f / 60, 1.0f / 30, 0.1f}) {
        // A set without damping has to clear the speed as well as the value. The previous round
        // ends at 1 - 5e^-4, about 0.908, and is still rising; speed left over from it would push
        // the next round off the curve, which assumes a start from rest.
        a->SetFloat("F", 0.0f);
        float t = 0, previous = 0;
        // One second of steps for each rate: 60, 30 and 10. Rounding matters because 1 / dt in
        // floats can fall just below the whole number, and a plain cast would then lose a step.
        for (int i = 0; i < static_cast<int>(std::round(1.0f / dt)); ++i) {
            a->SetFloat("F", 1.0f, dampTime, dt);
            t += dt;
            const float got = a->GetFloat("F");
            EXPECT_NEAR(got, 1 - (1 + omega * t) * std::exp(-omega * t), 1e-4f) << "dt " << dt << " t " << t;
            EXPECT_GE(got, previous) << "never turns back";
            EXPECT_LE(got, 1.0f) << "never overshoots";
            previous = got;
        }
    }
    // Half way (ωt = 2) it has covered 1 - 3/e² of the gap.
    a->SetFloat("F", 0.0f);
    // Thirty steps of 1/60 s are 0.5 s, so ωt = 2 and the expected value is 1 - 3e^-2, about
    // 0.594.
    for (int i = 0; i < 30; ++i) a->SetFloat("F", 1.0f, dampTime, 1.0f / 60);
    EXPECT_NEAR(a->GetFloat("F"), 1 - 3 * std::exp(-2.0f), 1e-4f);
    // No damping sets at once; a zero step changes nothing.
    a->SetFloat("F", 0.25f, 0, 1.0f / 60);
    EXPECT_FLOAT_EQ(a->GetFloat("F"), 0.25f);
    a->SetFloat("F", 1.0f, dampTime, 0);
    EXPECT_FLOAT_EQ(a->GetFloat("F"), 0.25f);
}

// ---- Root motion -----------------------------------------------------------------------------

constexpr const char* kWalker = R"({
  "parameters": [ { "name": "Forward", "type": "float" } ],
  "layers": [ { "states": [
    { "name": "Walk", "length": 1, "loop": true,
      "rootMotion": { "constant": [0, 0, 0.4], "param": "Forward", "perUnit": [0, 0, 3.2] } },
    { "name": "Spin", "length": 1, "loop": true, "rootMotion": { "turn": { "constant": 90 } } },
    { "name": "Stop", "length": 1 } ] } ] })";

TEST_F(AnimatorTest, RootMotionMovesAlongTheObjectsHeadingAtTheStatesSpeed) {
    WriteController("Walker", kWalker);
    Animator* a = Body("Walker");
    Transform& t = a->transform();
    // Root motion is given in the object's own axes, with +Z ahead. A yaw of 90 degrees turns that
    // onto world +X, so motion applied without the heading would show up on the wrong axis.
    t.SetEulerAngles({0, 90, 0});  // facing +X
    // The state's speed is the constant plus the parameter times perUnit: 0.4 + 0.5 * 3.2 = 2.0
    // units a second, or 0.25 in one step.
    a->SetFloat("Forward", 0.5f);
    Run(8);
    ExpectNear({0.4f + 1.6f, 0, 0}, t.position(), 1e-4f, "one second at Forward 0.5");
    ExpectNear({(0.4f + 1.6f) * kStep, 0, 0}, a->deltaPosition(), 1e-5f, "this frame's motion");

    a->SetFloat("Forward", 1.0f);
    a->speed = 0.5f;  // half rate: half the distance
    // At Forward 1 the speed is 0.4 + 3.2 = 3.6, halved by the animator's speed to 1.8. Added to
    // the 2.0 already covered, that gives 3.8.
    Run(8);
    ExpectNear({2.0f + 1.8f, 0, 0}, t.position(), 1e-4f, "one second at Forward 1 and half speed");

    a->applyRootMotion = false;
    Run(4);
    ExpectNear({3.8f, 0, 0}, t.position(), 1e-4f, "not applied");
    EXPECT_GT(a->deltaPosition().x, 0) << "still measured";

    a->applyRootMotion = true;
    a->speed = 1;
    a->Play("Spin");
    // Spin turns 90 degrees a second, so the yaw goes from 90 to 180 and forward from +X to -Z.
    // The state has no linear motion, which keeps the position at 3.8.
    Run(8);
    ExpectNear({0, 0, -1}, t.forward(), 1e-4f, "turned 90 degrees in a second");
    ExpectNear({3.8f, 0, 0}, t.position(), 1e-4f, "turning in place");
}

TEST_F(AnimatorTest, OnAnimatorMoveTakesTheMotionInstead) {
    WriteController("Walker", kWalker);
    Animator* a = Body("Walker");
    auto* taker = a->object().AddComponent<MotionTaker>();
    a->SetFloat("Forward", 0.5f);
    // The object keeps its starting heading here, so the same 2.0 units a second run along +Z.
    // They must all turn up in the script's sum and none in the transform.
    Run(8);
    ExpectNear({0, 0, 0}, a->transform().position(), 1e-6f, "the animator left the object alone");
    EXPECT_EQ(taker->calls, 8);
    ExpectNear({0, 0, 2.0f}, taker->taken, 1e-4f, "the taker saw the whole motion");

    // Disabled, it no longer takes over.
    taker->SetEnabled(false);
    Run(8);
    ExpectNear({0, 0, 2.0f}, a->transform().position(), 1e-4f, "applied again");
    EXPECT_EQ(taker->calls, 8);
}

TEST_F(AnimatorTest, ACrossFadeBlendsRootMotionAndAFinishedClipStops) {
    WriteController("Walker", kWalker);
    Animator* a = Body("Walker");
    Run(1);
    const float z0 = a->transform().position().z;  // 0.4 * 0.125
    a->CrossFadeInFixedTime("Stop", 0.5f);
    // Expected is 0.4 * 0.5 / 2 = 0.1, which four steps meet only if a step uses the fade weight
    // at its middle: (0.875 + 0.625 + 0.375 + 0.125) * 0.125 * 0.4 = 0.1. Weights from the start
    // of each step would give 0.125, from the end 0.075.
    Run(4);
    // Walk's 0.4 u/s fading out linearly over 0.5 s covers half the distance it would have.
    EXPECT_NEAR(a->transform().position().z - z0, 0.4f * 0.5f / 2, 1e-5f);
    EXPECT_FALSE(a->IsInTransition(0));
    // One second carries Stop past the end of its clip, so this also covers a state that has run
    // out.
    Run(8);
    EXPECT_NEAR(a->transform().position().z - z0, 0.4f * 0.5f / 2, 1e-5f) << "Stop has no motion";
}

// ---- Events ----------------------------------------------------------------------------------

TEST_F(AnimatorTest, EventsFireOncePerCrossingIncludingLoopsAndReachEveryEnabledScript) {
    WriteController("Steps", R"({
      "layers": [ { "states": [
        { "name": "Fast", "length": 0.1, "loop": true,
          "events": [ { "time": 0.05, "call": "Add", "arg": 1 }, { "time": 0, "call": "Ping" } ] },
        { "name": "Once", "length": 0.5,
          "events": [ { "time": 0.25, "call": "Say", "arg": "half" }, { "time": 0.5, "call": "Add", "arg": 100 } ] } ] } ] })");
    Animator* a = Body("Steps");
    auto* first = a->object().AddComponent<Probe>();
    auto* second = a->object().AddComponent<Probe>();
    auto* off = a->object().AddComponent<Probe>();
    off->SetEnabled(false);

    // The clip lasts 0.1 s, so normalised time goes from 0 to 2.7. The half-way event is crossed
    // at 0.5, 1.5 and 2.5, and the event at time 0 at 0, 1 and 2: three calls each from a single
    // frame.
    engine.Frame(0.27f);  // 2.7 loops in one frame
    EXPECT_EQ(first->added, 3);
    EXPECT_EQ(first->pings, 3) << "the event at time 0 fires as each loop starts";
    EXPECT_EQ(second->added, 3);
    EXPECT_EQ(off->added, 0) << "disabled scripts are skipped";
    engine.Frame(0.02f);  // 2.7 -> 2.9
    engine.Frame(0.02f);  // 2.9 -> 3.1: the fourth loop starts
    EXPECT_EQ(first->added, 3);
    EXPECT_EQ(first->pings, 4);
    // Moves past 3.5, the half-way point of the fourth loop, which brings `added` to 4.
    engine.Frame(0.05f);  // 3.1 -> 3.6: and passes its half-way point
    EXPECT_EQ(first->added, 4);

    a->Play("Once");
    // The second event sits exactly at the clip's end, 0.5 s. It must fire when the clip finishes
    // and not again in the half second that follows, nor in the eight frames after that.
    Run(8);  // a second of a half-second clip
    EXPECT_EQ(first->said, "half");
    EXPECT_EQ(first->added, 4 + 100) << "a clip that does not loop fires its events once, the last one too";
    Run(8);
    EXPECT_EQ(first->added, 4 + 100);
    // The disabled probe was passed over without a complaint, and each call found a script to
    // handle it.
    EXPECT_EQ(engine.log().Lines().size(), 0u);
}

TEST_F(AnimatorTest, AnEventNoScriptHandlesLogsOnceAndIsSkipped) {
    WriteController("Odd", R"({
      "layers": [ { "states": [
        { "name": "Loop", "length": 0.25, "loop": true,
          "events": [ { "time": 0.1, "call": "NoSuchOp" }, { "time": 0.2, "call": "Add", "arg": "two" },
                      { "time": 0.2, "call": "Add", "arg": 2 } ] } ] } ] })");
    Animator* a = Body("Odd");
    auto* probe = a->object().AddComponent<Probe>();
    // Two seconds of a 0.25 s clip. The good event adds 2 per loop, so 8 * 2 = 16. It shares its
    // time with the bad argument listed just before it, so skipping one event must not drop those
    // that follow.
    Run(16);  // eight loops
    EXPECT_EQ(probe->added, 16) << "the good event still fires every loop";
    EXPECT_EQ(LinesContaining(engine.log(), "NoSuchOp"), 1u);
    EXPECT_TRUE(engine.log().ContainsSubstring("controller 'Odd'"));
    EXPECT_TRUE(engine.log().ContainsSubstring("state 'Loop'"));
    EXPECT_EQ(LinesContaining(engine.log(), "TestProbe.Add takes int"), 1u) << "an argument that does not fit";
}

TEST_F(AnimatorTest, SwappingTheControllerInsideAnEventIsSafe) {
    // Both events lie at 0.1 s, so the first step of 0.125 s crosses them together, with Swap
    // listed first. "Gone" has no file, so the animator is left without a controller while it is
    // still working through the old one's events.
    WriteController("Swap", R"({ "layers": [ { "states": [
        { "name": "S", "length": 0.5, "loop": true,
          "events": [ { "time": 0.1, "call": "Swap", "arg": "Gone" }, { "time": 0.1, "call": "Add", "arg": 1 } ] } ] } ] })");
    Animator* a = Body("Swap");
    auto* swapper = a->object().AddComponent<Swapper>();
    auto* probe = a->object().AddComponent<Probe>();
    // The swap happens in the first frame. Add belongs to the controller just dropped and must not
    // run, and the other three frames step an animator that has nothing to play.
    Run(4);
    EXPECT_EQ(a->RuntimeController(), nullptr);
    EXPECT_EQ(swapper->said, "Gone");
    EXPECT_EQ(probe->added, 0) << "the step stopped with the swap";
}

// ---- State behaviours ------------------------------------------------------------------------

constexpr const char* kBehaved = R"({
  "parameters": [ { "name": "Go", "type": "trigger" } ],
  "layers": [ { "states": [
      { "name": "A", "loop": true, "behaviours": [ { "type": "TestJournalBehaviour", "fields": { "label": "A" } } ] },
      { "name": "B", "loop": true, "behaviours": [ { "type": "TestJournalBehaviour", "fields": { "label": "B" } } ] } ],
    "transitions": [ { "from": "A", "to": "B", "duration": 0.25, "conditions": [ { "param": "Go", "mode": "If" } ] } ] },
    { "name": "Upper", "states": [
      { "name": "U", "loop": true, "behaviours": [ { "type": "TestJournalBehaviour", "fields": { "label": "U" } } ] } ] } ] })";

TEST_F(AnimatorTest, StateBehavioursSeeEnterUpdateAndExitInOrder) {
    WriteController("Behaved", kBehaved);
    Animator* a = Body("Behaved");
    Run(1);
    // A layer does all its work before the next one starts, and a state that has just been entered
    // gets its first update in the same frame.
    EXPECT_EQ(Journal(), (Lines{"A.Enter", "A.Update", "U.Enter@1", "U.Update@1"}));
    Journal().clear();
    a->SetTrigger("Go");
    // The trigger is read during this frame, so the fade starts at zero and its 0.25 s end two
    // frames later.
    Run(1);  // the fade starts: B enters, both update
    Run(1);
    Run(1);  // 0.25 s in: A leaves
    Run(1);
    // While fading, the state being left updates before the one being entered. In the last frame
    // of the fade A still gets its update and only then its exit; from the next frame on B updates
    // alone.
    EXPECT_EQ(Journal(), (Lines{"B.Enter", "A.Update", "B.Update", "U.Update@1",  //
                                "A.Update", "B.Update", "U.Update@1",             //
                                "A.Update", "B.Update", "A.Exit", "U.Update@1",   //
                                "B.Update", "U.Update@1"}));
}

TEST_F(AnimatorTest, EachAnimatorHasItsOwnBehavioursAndABehaviourMaySwapTheController) {
    WriteController("Quitter", R"({ "layers": [ { "states": [
      { "name": "A", "loop": true, "behaviours": [ { "type": "TestJournalBehaviour", "fields": { "label": "A", "swapAfter": 2 } } ] } ] } ] })");
    Animator* one = Body("Quitter", "One");
    Animator* two = Body("Quitter", "Two");
    // One update for each animator. Had they shared a single behaviour, the animator stepped
    // second would have brought the count to 2 and lost its controller already, and the other
    // would then count 3 and never swap.
    Run(1);
    EXPECT_NE(one->RuntimeController(), nullptr);
    Run(1);  // each one's own behaviour counts its own updates to two
    EXPECT_EQ(one->RuntimeController(), nullptr);
    EXPECT_EQ(two->RuntimeController(), nullptr);
    Journal().clear();
    Run(2);
    EXPECT_TRUE(Journal().empty()) << "no controller, nothing runs";
}

// ---- Controllers -----------------------------------------------------------------------------

TEST_F(AnimatorTest, SwappingAndRemovingTheController) {
    WriteController("Walker", kWalker);
    // Chosen so that leftovers would show: Forward exists here too, with a default of 0.25 against
    // the 1 set before, and defaultState names the second state, so starting in the first one
    // would be noticed.
    WriteController("Other", R"({ "parameters": [ { "name": "Forward", "type": "float", "default": 0.25 } ],
      "layers": [ { "defaultState": "Drift", "states": [ { "name": "Still" },
        { "name": "Drift", "loop": true, "rootMotion": { "constant": [1, 0, 0] } } ] } ] })");
    Animator* a = Body("Walker");
    a->SetFloat("Forward", 1);
    Run(8);
    ASSERT_NE(a->RuntimeController(), nullptr);
    EXPECT_EQ(a->RuntimeController()->name, "Walker");

    // Takes effect at once: the checks down to the state's name run before the next frame.
    a->SetController("Other");
    EXPECT_EQ(a->RuntimeController()->name, "Other");
    EXPECT_EQ(a->controller, "Other");
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.25f) << "parameters start from the new defaults";
    EXPECT_EQ(a->CurrentStateName(0), "Drift");
    const Vec3 before = a->transform().position();
    // Drift moves at 1 unit a second along X, while the old controller's Walk moved along Z, so
    // motion from the wrong one could not pass.
    Run(8);
    ExpectNear(before + Vec3(1, 0, 0), a->transform().position(), 1e-4f, "the new machine moves it");

    a->SetController("");
    EXPECT_EQ(a->RuntimeController(), nullptr);
    const Vec3 still = a->transform().position();
    // Without a controller there is no state or parameter to look up, so these calls do nothing.
    // They log nothing either, unlike the same mistakes made on a loaded controller.
    a->Play("Drift");
    a->SetFloat("Forward", 3);
    Run(8);
    ExpectNear(still, a->transform().position(), 1e-6f, "without a controller nothing happens");
    ExpectNear({0, 0, 0}, a->deltaPosition(), 0, "and there is no motion");
    EXPECT_EQ(a->CurrentStateName(0), "");
    // Has to come before the mistakes below, which do add lines to the log.
    EXPECT_EQ(engine.log().Lines().size(), 0u) << "an empty controller is not a mistake";

    // A missing file and a bad name: one clear line each, and the animator idles.
    a->SetController("Absent");
    EXPECT_EQ(a->RuntimeController(), nullptr);
    EXPECT_TRUE(engine.log().ContainsSubstring("animators/Absent.json"));
    // The name becomes part of a file path, so it is checked for its characters: dots and slashes,
    // which could lead out of the animators folder, are refused.
    a->SetController("../escape");
    EXPECT_TRUE(engine.log().ContainsSubstring("may use only letters, digits"));
}

TEST_F(AnimatorTest, ControllersAreReadOnceAndShared) {
    WriteController("Two", kTwoStates);
    Animator* one = Body("Two", "One");
    Animator* two = Body("Two", "Two");
    Run(1);
    // Compares addresses: both animators point to the same controller object, not to two equal
    // copies.
    EXPECT_EQ(one->RuntimeController(), two->RuntimeController());
    one->Play("B");
    Run(1);
    EXPECT_EQ(one->CurrentStateName(0), "B");
    EXPECT_EQ(two->CurrentStateName(0), "A") << "shared asset, separate state";
}

TEST_F(AnimatorTest, MalformedControllersFailNamingTheFileAndTheKey) {
    // `text` is a whole controller file with a mistake in it, and `key` starts with the place the
    // message must name.
    struct Case {
        const char* text;
        const char* key;  // expected after "<path>: "
    };
    // Places are written as paths into the JSON with lists counted from 0, so a second state that
    // repeats the first one's name is reported at layers[0].states[1].name. Mistakes in the file
    // as a whole, such as broken JSON, have no such path.
    const Case cases[] = {
        {R"({"parameters": []})", "layers: missing"},
        {R"({"layers": []})", "layers: expected a list of at least one layer"},
        {R"({"layers": [{"states": [{"name": "S", "speed": "fast"}]}]})",
         "layers[0].states[0].speed: expected a number"},
        {R"({"layers": [{"states": [{"name": "S", "length": 0}]}]})",
         "layers[0].states[0].length: must be more than 0"},
        {R"({"layers": [{"states": [{"name": "S", "colour": 1}]}]})", "layers[0].states[0].colour: unknown key"},
        {R"({"layers": [{"states": [{"name": "S"}, {"name": "S"}]}]})",
         "layers[0].states[1].name: state 'S' is listed twice"},
        {R"({"layers": [{"defaultState": "T", "states": [{"name": "S"}]}]})", "layers[0].defaultState: no state 'T'"},
        {R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "S",
            "conditions": [{"param": "Speed", "mode": "Greater", "threshold": 1}]}]}]})",
         "layers[0].transitions[0].conditions[0].param: unknown parameter 'Speed'"},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "layers": [{"states": [{"name": "S"}],
            "transitions": [{"from": "S", "to": "S", "conditions": [{"param": "B", "mode": "Greater", "threshold": 1}]}]}]})",
         "layers[0].transitions[0].conditions[0].param: parameter 'B' is not a float or an int"},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "layers": [{"states": [{"name": "S"}],
            "transitions": [{"from": "S", "to": "S", "conditions": [{"param": "B", "mode": "Sometimes"}]}]}]})",
         "layers[0].transitions[0].conditions[0].mode: unknown mode 'Sometimes'"},
        {R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "S"}]}]})",
         "layers[0].transitions[0]: a transition needs conditions or an exit time"},
        {R"({"layers": [{"states": [{"name": "S", "length": 1, "events": [{"time": 2, "call": "X"}]}]}]})",
         "layers[0].states[0].events[0].time: must lie within the clip"},
        {R"({"layers": [{"states": [{"name": "S", "rootMotion": {"param": "Forward", "perUnit": [0, 0, 1]}}]}]})",
         "layers[0].states[0].rootMotion.param: unknown parameter 'Forward'"},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "S", "rootMotion": {"param": "F"}}]}]})",
         "layers[0].states[0].rootMotion.perUnit: 'param' and 'perUnit' go together"},
        {R"({"layers": [{"states": [{"name": "S", "behaviours": [{"type": "Nobody"}]}]}]})",
         "layers[0].states[0].behaviours[0].type: unknown state behaviour 'Nobody'"},
        {R"({"layers": [{"states": [{"name": "S", "behaviours": [{"type": "TestJournalBehaviour", "fields": {"label": 3}}]}]}]})",
         "layers[0].states[0].behaviours[0].fields: label: expected a string"},
        {R"({"layers": [{"states": [{"name": "S", "pose": {"Leg": {"axis": [0, 0, 0], "amplitude": 1}}}]}]})",
         "layers[0].states[0].pose.Leg.axis: must not be zero"},
        {R"({"layers": [{"states": [{"name": "S", "pose": {"Hips": {"offset": [0, 1]}}}]}]})",
         "layers[0].states[0].pose.Hips.offset: expected a list of 3 numbers"},
        {R"({"layers": [{"states": [{"name": "S", "pose": {"Leg": {"bias": 1}}}]}]})",
         "layers[0].states[0].pose.Leg.amplitude: missing"},
        {R"({"parameters": [{"name": "T", "type": "trigger", "default": true}], "layers": [{"states": [{"name": "S"}]}]})",
         "parameters[0].default: a trigger has no default"},
        {R"({"layers": [{"states": [{"name": "S"}]}], "extra": 1})", "extra: unknown key"},
        {R"({"layers": [ )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        AnimatorController out;
        std::string error;
        // The text is handed over directly, so the path here matters only as the start of the
        // message.
        EXPECT_FALSE(ParseAnimatorController("Bad", "content/animators/Bad.json", c.text, out, error)) << c.text;
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        // What follows the key, such as the detail after "not valid JSON", is left open.
        EXPECT_EQ(error.rfind(std::string("content/animators/Bad.json: ") + c.key, 0), 0u)
            << "got: " << error << "\nwant: " << c.key;
    }

    // Through an animator: one line naming the object, the file and the key.
    WriteController("Bad", R"({"layers": [{"states": [{"name": "S", "loop": "yes"}]}]})");
    // The same kind of mistake read from a real file: the message gains the object's name in
    // front, and the path is the one under this test's content folder.
    Animator* a = Body("Bad");
    Run(1);
    EXPECT_EQ(a->RuntimeController(), nullptr);
    EXPECT_TRUE(engine.log().ContainsSubstring("Animator on 'Body': " + content.root() +
                                               "/animators/Bad.json: layers[0].states[0].loop: expected true or false"))
        << (engine.log().Lines().empty() ? "" : engine.log().Lines()[0].text);
}

// ---- Bones and poses -------------------------------------------------------------------------

TEST_F(AnimatorTest, BonesAreTheNamedOrMappedDescendants) {
    // The rig holds both "hand_L", mapped to LeftHand by the component's `bones` field, and an
    // object plainly named "LeftHand". Only with both present does the test show which one is
    // preferred.
    content.WriteScene("Rig", R"({ "objects": [ { "id": "body", "name": "Body",
        "components": [ { "type": "Animator", "fields": { "bones": [ { "bone": "LeftHand", "object": "hand_L" } ] } } ],
        "children": [ { "name": "Hips", "children": [ { "name": "Spine", "children": [ { "name": "Head" } ] },
                                                    { "name": "hand_L" }, { "name": "LeftHand" } ] } ] } ] })");
    ASSERT_NE(engine.sceneManager().LoadSceneNow("Rig", LoadMode::Single), nullptr);
    Run(1);
    SceneObject* body = engine.FindByPath("Body");
    ASSERT_NE(body, nullptr);
    Animator* a = body->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetBoneTransform(HumanBone::Head), &engine.FindByPath("Body/Hips/Spine/Head")->transform());
    EXPECT_EQ(a->GetBoneTransform(HumanBone::Hips), &engine.FindByPath("Body/Hips")->transform());
    EXPECT_EQ(a->GetBoneTransform(HumanBone::LeftHand), &engine.FindByPath("Body/Hips/hand_L")->transform())
        << "the mapping wins over the plain name";
    EXPECT_EQ(a->GetBoneTransform(HumanBone::RightFoot), nullptr);
    // Asked a second time so that the count below proves the missing bone is logged once.
    EXPECT_EQ(a->GetBoneTransform(HumanBone::RightFoot), nullptr);
    EXPECT_EQ(LinesContaining(engine.log(), "no bone RightFoot"), 1u);
    EXPECT_EQ(a->GetBoneTransform(HumanBone::Count), nullptr);

    // A destroyed bone reads as missing.
    engine.DestroyImmediate(engine.FindByPath("Body/Hips/Spine/Head"));
    // Head was looked up successfully earlier in this test, so an answer remembered from then
    // would point to an object that no longer exists. The lookup has to notice that it is gone.
    EXPECT_EQ(a->GetBoneTransform(HumanBone::Head), nullptr);
}

TEST_F(AnimatorTest, PosedLimbsSwingWithNormalisedTimeAndReturnWhenThePoseEnds) {
    WriteController("Swing", R"({ "layers": [ { "states": [
        { "name": "Walk", "length": 1, "loop": true,
          "pose": { "Leg": { "axis": [1, 0, 0], "amplitude": 30, "frequency": 1, "phase": 0 } } },
        { "name": "Stand", "loop": true } ] } ] })");
    Animator* a = Body("Swing");
    SceneObject* leg = engine.CreateObject("Leg", &a->object());
    // A rest rotation other than identity, so that a pose which replaced it instead of swinging
    // around it would fail.
    const Quat base = QuatFromEulerDegrees({0, 20, 0});
    leg->transform().SetLocalRotation(base);
    Run(2);  // t = 0.25: sin(π/2) = 1
    // The angle is amplitude * sin(2π * frequency * t + phase), here the full 30 degrees.
    // Multiplying on the right turns the leg about its own axis after the rest rotation.
    const Quat want = base * glm::angleAxis(glm::radians(30.0f), Vec3(1, 0, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value; 1 means
    // equal. A slack of 1e-5 in the dot product allows about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(leg->transform().localRotation(), want)), 1.0f, 1e-5f);
    Run(2);  // t = 0.5: back through the middle
    EXPECT_NEAR(std::abs(glm::dot(leg->transform().localRotation(), base)), 1.0f, 1e-5f);
    Run(1);  // t = 0.625: swinging the other way
    // sin(1.25π) is about -0.707, so the leg stands at roughly -21 degrees, well away from rest
    // when Stand takes over.
    const Quat back = base * glm::angleAxis(glm::radians(30.0f * std::sin(1.25f * glm::pi<float>())), Vec3(1, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(leg->transform().localRotation(), back)), 1.0f, 1e-5f);
    a->Play("Stand");
    // Stand has no pose, so one frame must bring the leg back to its rest rotation instead of
    // leaving it where Walk had it.
    Run(1);
    EXPECT_NEAR(std::abs(glm::dot(leg->transform().localRotation(), base)), 1.0f, 1e-5f);
}

// ---- The game's controller -------------------------------------------------------------------

class FatherAnimator : public ::testing::Test, protected AnimatorTypesFirst {
protected:
    // Points the engine at the game's own content folder in the source tree, so these tests play
    // the real "Father" controller. Static, so that it can be called to initialise `engine`.
    static Engine::Options Options() {
        Engine::Options o;
        o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
        return o;
    }
    Engine engine{Options()};
    // Rounds to whole steps of 1/8 s: 0.5 gives four frames and 0.25 two. Anything under 1/16 s
    // gives none.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(std::round(s * 8)); ++i) engine.Frame(0.125f);
    }
};

TEST_F(FatherAnimator, WalksFasterAsForwardRisesAndGoesAirborneOffTheGround) {
    SceneObject* father = engine.CreateObject("Father");
    // Every limb the controller poses: the workouts' model and hips, the chores' hands and head, the ride tricks'
    // spine.
    for (const char* limb : {"Model", "Hips", "Spine", "LeftLeg", "RightLeg", "LeftShin", "RightShin", "LeftArm",
                             "RightArm", "LeftForearm", "RightForearm", "LeftHand", "RightHand", "Head"})
        engine.CreateObject(limb, father);
    auto* a = father->AddComponent<Animator>();
    a->controller = "Father";
    Seconds(0.5f);
    // The log's first line usually says why a controller did not load; the check for an empty log
    // keeps the message from reading a line that is not there.
    ASSERT_NE(a->RuntimeController(), nullptr) << (engine.log().Lines().empty() ? "" : engine.log().Lines()[0].text);
    EXPECT_EQ(a->CurrentStateName(0), "Idle");
    ExpectNear({0, 0, 0}, father->transform().position(), 0, "idle stands still");

    // Measures the straight line between start and end, which equals the path only while the
    // object does not turn. `seconds` should be a multiple of 1/8, since Seconds rounds the time
    // stepped but the division does not.
    auto speedOver = [&](float seconds) {
        const Vec3 from = father->transform().position();
        Seconds(seconds);
        return glm::length(father->transform().position() - from) / seconds;
    };
    a->SetFloat("Forward", 0.5f);
    // The fade out of Idle has to be over first: blended frames move more slowly and would pull
    // the measured average below 1.6.
    Seconds(1);  // through the cross-fade
    EXPECT_EQ(a->CurrentStateName(0), "Grounded");
    EXPECT_NEAR(speedOver(1), 1.6f, 1e-3f);
    a->SetFloat("Forward", 1);
    EXPECT_NEAR(speedOver(1), 3.2f, 1e-3f);
    const Quat leg = father->FindChild("LeftLeg")->transform().localRotation();
    Seconds(0.25f);
    // A dot product of 0.999 is a turn of about 5 degrees, so the leg has to have moved further
    // than that in two frames. `leg` is a copy, not a reference, and so keeps the earlier
    // rotation.
    EXPECT_LT(std::abs(glm::dot(leg, father->FindChild("LeftLeg")->transform().localRotation())), 0.999f)
        << "the legs swing while walking";

    // Turning in place also walks the machine out of Idle.
    a->SetFloat("Forward", 0);
    Seconds(1);
    EXPECT_EQ(a->CurrentStateName(0), "Idle");
    // Negative on purpose: a condition that only looked for values above a threshold would keep
    // the machine in Idle when turning this way.
    a->SetFloat("Turn", -0.5f);
    Seconds(0.5f);
    EXPECT_EQ(a->CurrentStateName(0), "Grounded");
    a->SetFloat("Turn", 0);
    Seconds(0.5f);
    EXPECT_EQ(a->CurrentStateName(0), "Idle");

    a->SetBool("OnGround", false);
    Seconds(0.5f);
    EXPECT_EQ(a->CurrentStateName(0), "Airborne");
    a->SetBool("OnGround", true);
    Seconds(0.5f);
    // Leaves open which ground state follows the landing; it only asks that Airborne has ended
    // within half a second.
    EXPECT_NE(a->CurrentStateName(0), "Airborne");
    EXPECT_EQ(engine.log().Lines().size(), 0u);
}

}  // namespace
}  // namespace kh
