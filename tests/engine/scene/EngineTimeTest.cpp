// Frames, time scale, fixed steps, the order of a frame, routines and delayed calls.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/Routine.h"
#include "support/TestTypes.h"

namespace kh {
namespace {

using test::Journal;
using test::Probe;
using test::Recorder;
using Lines = std::vector<std::string>;

// Exercises an Engine by running frames by hand and checking what has happened after each one.
// Tests hang callbacks on a Recorder component or start coroutines on it, call Frame with a
// sixtieth of a second, then read the clock, a shared journal, a list of lines or the count of
// running routines. Since time moves only when Frame is called, delays are checked as exact frame
// counts: 0.1 s is 6 frames and 1 s is 60. Delayed calls by operation name run on the same frames
// and have a derived fixture of their own.
constexpr float kDt = 1.0f / 60;

// Each test gets a new engine with one host object. TestTypesFirst is a base class, so it is
// constructed before the engine member below.
class EngineTime : public ::testing::Test, protected test::TestTypesFirst {
protected:
    // These three members must stay in this order: each initializer uses the one before it, and
    // C++ initializes members in the order they are declared.
    Engine engine;
    SceneObject* hostObject = engine.CreateObject("Host");
    Recorder* host = hostObject->AddComponent<Recorder>();

    // Runs frames until `done` holds (checked after each frame); returns how many ran, or -1.
    int FramesUntil(const std::function<bool()>& done, int limit = 300) {
        // Counting starts at 1 and the condition is read only after a frame, so a condition that
        // already holds still costs one frame and gives 1. The default limit of 300 frames is 5 s
        // of unscaled time.
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(kDt);
            if (done()) return i;
        }
        return -1;
    }
};

// ---- Time and fixed steps --------------------------------------------------------------------

TEST_F(EngineTime, TimeScaleAndTheLongestFrameShapeGameTimeAndFixedSteps) {
    struct Case {
        const char* name;
        float timeScale;
        float dt;
        int frames;
        double time;
        double unscaled;
        int steps;  // -1: not checked
    };
    // The step counts follow from the fixed step: 60 frames of 1/60 s make 1 s of game time, and
    // 50 steps in it means 0.02 s a step, so half speed gives 25 and double speed 100. In the
    // clamped row three frames of 1 s add only 1 s of game time, a third of a second each, while
    // unscaled time gets the full 3 s.
    const Case cases[] = {
        {"normal", 1, kDt, 60, 1.0, 1.0, 50},
        {"half speed", 0.5f, kDt, 60, 0.5, 1.0, 25},
        {"double speed", 2, kDt, 60, 2.0, 1.0, 100},
        {"paused", 0, kDt, 60, 0.0, 1.0, 0},
        {"slow frames are clamped", 1, 1.0f, 3, 1.0, 3.0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new engine for each row keeps the clock and frame count starting at zero; the
        // fixture's own engine is not used here.
        Engine e;
        int steps = 0;
        // A PhysicsStep system runs once per fixed step, not once per frame, so this counter
        // measures the steps.
        e.AddSystem(Phase::PhysicsStep, [&](Engine&) { ++steps; });
        e.time().timeScale = k.timeScale;
        for (int i = 0; i < k.frames; ++i) e.Frame(k.dt);
        EXPECT_EQ(e.time().frameCount, k.frames);
        EXPECT_NEAR(e.time().time, k.time, 1e-4);
        EXPECT_NEAR(e.time().unscaledTime, k.unscaled, 1e-4);
        EXPECT_NEAR(e.time().unscaledDeltaTime, k.dt, 1e-6);
        // Every frame in a row is the same length, so the last delta equals the average: 1/60 in
        // the normal row, 1/3 in the clamped one.
        EXPECT_NEAR(e.time().deltaTime, k.time / k.frames, 1e-6);
        if (k.steps >= 0) {
            EXPECT_EQ(steps, k.steps);
        }
    }
}

TEST_F(EngineTime, AFixedStepSeesTheFixedDeltaAndAFrameHookTheScaledOne) {
    engine.time().timeScale = 0.5f;
    struct Seen {
        float dt;
        bool fixed;
    };
    std::vector<Seen> physics, frame;
    // Both hooks read the same deltaTime field; the engine changes its value for the duration of a
    // fixed step, and inFixedStep tells which of the two is being seen.
    host->onPhysicsStep = [&](Recorder&) { physics.push_back({engine.time().deltaTime, engine.time().inFixedStep}); };
    host->onFrame = [&](Recorder&) { frame.push_back({engine.time().deltaTime, engine.time().inFixedStep}); };
    for (int i = 0; i < 10; ++i) engine.Frame(kDt);
    // Without this check the loop over the fixed steps could pass by having nothing to look at.
    // Ten frames at half speed make about 0.083 s, enough for four steps of 0.02 s.
    ASSERT_FALSE(physics.empty());
    ASSERT_EQ(frame.size(), 10u);
    for (const Seen& s : physics) {
        EXPECT_FLOAT_EQ(s.dt, engine.time().fixedDeltaTime);
        EXPECT_TRUE(s.fixed);
    }
    for (const Seen& s : frame) {
        EXPECT_FLOAT_EQ(s.dt, kDt * 0.5f);
        EXPECT_FALSE(s.fixed);
    }
}

TEST_F(EngineTime, AFrameRunsItsPartsInOrder) {
    // One system per phase writes the phase name, which marks where that phase falls among the
    // component callbacks in the journal.
    for (auto [phase, name] : {std::pair{Phase::Input, "Input"}, std::pair{Phase::PhysicsStep, "PhysicsStep"},
                               std::pair{Phase::Animation, "Animation"}, std::pair{Phase::Late, "Late"},
                               std::pair{Phase::EndOfFrame, "EndOfFrame"}})
        engine.AddSystem(phase, [label = std::string(name)](Engine&) { Journal().push_back(label); });
    host->label = "A";
    engine.Frame(kDt);  // A starts; no fixed step yet at 60 fps

    // D and S are created between frames, so their OnStart falls in the next frame; S shows that
    // starting comes before Input.
    SceneObject* doomed = engine.CreateObject("D");
    doomed->AddComponent<Recorder>();
    engine.CreateObject("S")->AddComponent<Recorder>();
    // The hook clears itself to act once. Destroy is deferred: D's OnDisable and OnDestroy are
    // expected only after the Late phase, although the request is made in OnFrame.
    host->onFrame = [&](Recorder& self) {
        self.onFrame = nullptr;
        engine.Destroy(doomed);
    };
    host->Invoke("Ping", 0);
    host->StartRoutine([]() -> Routine {
        co_await NextFrame{};
        Journal().push_back("routine");
    }());
    // Drops what the first frame and the creation of D and S wrote, so the journal holds the
    // second frame alone. That frame brings the accumulated time to about 0.033 s, which is
    // exactly one fixed step of 0.02 s.
    Journal().clear();
    engine.Frame(kDt);

    Lines seen;
    // Of the helpers, only S's start and D's end matter here.
    for (const auto& e : Journal())
        if ((e[0] != 'D' && e[0] != 'S') || e == "S.OnStart" || e == "D.OnDisable" || e == "D.OnDestroy")
            seen.push_back(e);
    EXPECT_EQ(seen, (Lines{"S.OnStart", "Input", "A.OnPhysicsStep", "PhysicsStep", "A.OnFrame", "A.Ping", "routine",
                           "Animation", "A.OnLateFrame", "Late", "D.OnDisable", "D.OnDestroy", "EndOfFrame"}));
}

// ---- Routines --------------------------------------------------------------------------------

Routine Steps(Lines& out, std::string name, int waits) {
    // The name is taken by value because the coroutine keeps its own copy across waits, while the
    // list is a reference and must outlive the routine. With n waits it writes n + 1 lines, the
    // first before any wait.
    out.push_back(name + ".0");
    for (int i = 1; i <= waits; ++i) {
        co_await NextFrame{};
        out.push_back(name + "." + std::to_string(i));
    }
}

TEST_F(EngineTime, ARoutineRunsAtOnceToItsFirstWaitThenOnceAFrame) {
    Lines out;
    // The handle is true because the routine is still waiting when the start call returns. One
    // that has already finished gives a false handle, as the last part shows.
    RoutineHandle h = host->StartRoutine(Steps(out, "r", 2));
    EXPECT_TRUE(h);
    EXPECT_EQ(out, (Lines{"r.0"}));
    EXPECT_EQ(host->RunningRoutines(), 1);
    engine.Frame(kDt);
    EXPECT_EQ(out, (Lines{"r.0", "r.1"}));
    engine.Frame(kDt);
    EXPECT_EQ(out, (Lines{"r.0", "r.1", "r.2"}));
    EXPECT_EQ(host->RunningRoutines(), 0);
    EXPECT_FALSE(engine.routines().IsRunning(h));

    // One with no wait finishes inside the start call.
    EXPECT_FALSE(host->StartRoutine(Steps(out, "quick", 0)));
    EXPECT_EQ(out.back(), "quick.0");
    EXPECT_EQ(host->RunningRoutines(), 0);
}

// How many frames after the one it started in a wait ends, wherever in a frame it began.
TEST_F(EngineTime, WaitsEndAfterTheirTimeAndNeverInTheFrameTheyBegan) {
    enum class From { Outside, FrameHook, LateHook };
    // Each maker passes the flag as a coroutine parameter instead of capturing it, so the
    // suspended body does not depend on the lambda object.
    struct Wait {
        const char* name;
        std::function<Routine(bool&)> make;
        int frames;
    };
    const Wait waits[] = {
        {"NextFrame",
         [](bool& done) -> Routine {
             co_await NextFrame{};
             done = true;
         },
         1},
        {"WaitSeconds(1)",
         [](bool& done) -> Routine {
             co_await WaitSeconds{1};
             done = true;
         },
         60},
        {"WaitSeconds(0)",
         [](bool& done) -> Routine {
             co_await WaitSeconds{0};
             done = true;
         },
         1},
        {"WaitSecondsUnscaled(0.5)",
         [](bool& done) -> Routine {
             co_await WaitSecondsUnscaled{0.5f};
             done = true;
         },
         30},
    };
    for (const Wait& w : waits)
        for (From from : {From::Outside, From::FrameHook, From::LateHook}) {
            SCOPED_TRACE(std::string(w.name) + " started " +
                         (from == From::Outside     ? "between frames"
                          : from == From::FrameHook ? "in OnFrame"
                                                    : "in OnLateFrame"));
            bool done = false;
            int startedIn = 0;  // frames run when the routine began
            int frames = 0;
            // Clearing both hooks first makes this a single start, even though the hook would
            // otherwise run again on the next frame.
            auto start = [&](Recorder& self) {
                self.onFrame = self.onLateFrame = nullptr;
                startedIn = frames;
                self.StartRoutine(w.make(done));
            };
            if (from == From::Outside) start(*host);
            else (from == From::FrameHook ? host->onFrame : host->onLateFrame) = start;
            if (from != From::Outside) {
                engine.Frame(kDt);
                // The frame in which the hook started the routine is counted on both sides, so the
                // difference below covers only the frames after it. This replaces the 0 that the
                // hook stored during that frame.
                frames = startedIn = 1;
            }
            // Catches a wait that ends in the very frame it began. That matters most for OnFrame,
            // since routines are resumed later in the same frame.
            ASSERT_FALSE(done);
            while (!done && frames < 300) {
                engine.Frame(kDt);
                ++frames;
            }
            EXPECT_EQ(frames - startedIn, w.frames);
        }
}

TEST_F(EngineTime, ATimeScaleOfZeroPausesScaledWaitsOnly) {
    bool scaled = false, unscaled = false;
    // The flag is a parameter and not a capture: the lambda object is a temporary that dies at the
    // end of this statement, while the coroutine goes on and would read its captures through it.
    host->StartRoutine([](bool& done) -> Routine {
        co_await WaitSeconds{0.1f};
        done = true;
    }(scaled));
    host->StartRoutine([](bool& done) -> Routine {
        co_await WaitSecondsUnscaled{0.1f};
        done = true;
    }(unscaled));
    engine.time().timeScale = 0;
    EXPECT_EQ(FramesUntil([&] { return unscaled; }), 6);
    for (int i = 0; i < 100; ++i) engine.Frame(kDt);
    EXPECT_FALSE(scaled);
    engine.time().timeScale = 1;
    // The wait still needs its full 0.1 s, 6 frames, after the 106 paused frames, so none of the
    // pause counted towards it.
    EXPECT_EQ(FramesUntil([&] { return scaled; }), 6);
}

TEST_F(EngineTime, WaitUntilSkipsATrueConditionAndOtherwiseChecksEachFrame) {
    int value = 0;
    Lines out;
    // The value comes in by reference, so the condition reads the live counter on every check; the
    // wanted number is a copy held in the coroutine.
    auto until = [](Lines& o, const int& v, int want) -> Routine {
        o.push_back("before");
        co_await WaitUntil{[&v, want] { return v >= want; }};
        o.push_back("after");
    };
    // The condition 0 >= 0 holds at once, so the routine does not suspend: both lines are written
    // and the handle is already false.
    EXPECT_FALSE(host->StartRoutine(until(out, value, 0)));
    EXPECT_EQ(out, (Lines{"before", "after"}));

    out.clear();
    host->StartRoutine(until(out, value, 3));
    // OnFrame raises the value before routines are checked in the same frame, so the third frame
    // both reaches 3 and ends the wait. Checking routines first would make it 4 frames.
    host->onFrame = [&](Recorder&) { ++value; };
    EXPECT_EQ(FramesUntil([&] { return out.size() == 2; }), 3);
}

Routine Child(Lines& out, std::string name, int waits) {
    out.push_back(name + ".in");
    for (int i = 0; i < waits; ++i) co_await NextFrame{};
    out.push_back(name + ".out");
}

// Awaiting a Routine runs the child straight away up to its first wait and resumes the parent when
// the child ends. The inner lambda captures nothing and takes the list as a parameter, so two
// levels of nesting can wait without relying on a closure.
Routine Parent(Lines& out, int childWaits, bool grandchild) {
    out.push_back("p.in");
    co_await Child(out, "c", childWaits);
    if (grandchild) {
        out.push_back("p.mid");
        co_await [](Lines& o) -> Routine {
            o.push_back("c2.in");
            co_await Child(o, "g", 1);
            o.push_back("c2.out");
        }(out);
    }
    out.push_back("p.out");
}

TEST_F(EngineTime, AParentResumesWhenTheRoutineItAwaitsEnds) {
    struct Case {
        const char* name;
        int childWaits;
        bool grandchild;
        std::vector<Lines> byFrame;  // [0]: during the start call
    };
    // A child's end and the parent's next lines belong to the same frame. In the last row frame 1
    // ends c, carries the parent on through p.mid and starts g, which waits; frame 2 ends g, then
    // c2, then the parent, with no extra frame per level.
    const Case cases[] = {
        {"child that does not wait", 0, false, {{"p.in", "c.in", "c.out", "p.out"}}},
        {"child that waits", 2, false, {{"p.in", "c.in"}, {}, {"c.out", "p.out"}}},
        {"grandchild", 1, true, {{"p.in", "c.in"}, {"c.out", "p.mid", "c2.in", "g.in"}, {"g.out", "c2.out", "p.out"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Lines out;
        host->StartRoutine(Parent(out, k.childWaits, k.grandchild));
        // Entry 0 is compared before any frame runs. From then on the list is cleared first, so
        // each entry holds only the lines of its own frame.
        for (size_t f = 0; f < k.byFrame.size(); ++f) {
            if (f > 0) {
                out.clear();
                engine.Frame(kDt);
            }
            EXPECT_EQ(out, k.byFrame[f]) << "frame " << f;
        }
        EXPECT_EQ(host->RunningRoutines(), 0);
        out.clear();
        engine.Frame(kDt);
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(EngineTime, ARoutineCanStopItsOwnerFromInside) {
    Lines out;
    host->StartRoutine([](Recorder& self, Lines& o) -> Routine {
        co_await NextFrame{};
        // Stopping takes effect at the next wait: the body keeps running to its following
        // co_await, so "stopped" is still written, but the routine already no longer counts as
        // running.
        self.StopAllRoutines();
        o.push_back("stopped");
        EXPECT_EQ(self.RunningRoutines(), 0);
        co_await NextFrame{};
        o.push_back("never");
    }(*host, out));
    // Started second, so it is resumed after the routine above. By then it has been stopped, which
    // is why other.1 is missing from the result.
    host->StartRoutine(Steps(out, "other", 5));
    for (int i = 0; i < 5; ++i) engine.Frame(kDt);
    EXPECT_EQ(out, (Lines{"other.0", "stopped"}));
    EXPECT_EQ(host->RunningRoutines(), 0);
    EXPECT_EQ(engine.routines().Count(), 0u);
}

// A routine that, through a callback it fires, gets itself stopped and started again.
struct Restarter {
    Recorder* owner;
    // Handle of the current pass. The test sets it after the first start, and Restart replaces it
    // each time.
    RoutineHandle running;
    int starts = 0;
    int lines = 0;

    // Runs from inside the pass it stops. The new pass runs to its first wait within StartRoutine,
    // before control returns to the old one.
    void Restart() {
        owner->StopRoutine(running);
        running = owner->StartRoutine(Loop());
    }
    Routine Loop() {
        ++starts;
        co_await NextFrame{};
        ++lines;
        // This function object lives in the coroutine's own frame, so stopping the routine must
        // not destroy that frame while the callback is still on the stack.
        std::function<void()> callback = [this] { Restart(); };
        callback();
        ++lines;  // the stopped pass still runs to its next wait
        co_await NextFrame{};
        ADD_FAILURE() << "a stopped routine went on";
    }
};

TEST_F(EngineTime, ARoutineRestartedByACallbackItFiresRunsOnceAtATime) {
    Restarter r{host, {}};
    r.running = host->StartRoutine(r.Loop());
    for (int i = 0; i < 4; ++i) {
        engine.Frame(kDt);
        EXPECT_EQ(host->RunningRoutines(), 1);
    }
    // One start from the test plus one in each of four frames makes 5. Each frame's pass adds two
    // lines, one on either side of the callback, which makes 8.
    EXPECT_EQ(r.starts, 5);
    EXPECT_EQ(r.lines, 8);
    EXPECT_TRUE(engine.routines().IsRunning(r.running));
}

TEST_F(EngineTime, StoppingOneRoutineByHandleLeavesTheOthers) {
    Lines out;
    RoutineHandle a = host->StartRoutine(Steps(out, "a", 3));
    host->StartRoutine(Steps(out, "b", 3));
    engine.Frame(kDt);
    // Both routines have written their .1 line by now, so only b goes on to .2 and .3.
    host->StopRoutine(a);
    host->StopRoutine(a);  // twice is harmless
    EXPECT_FALSE(engine.routines().IsRunning(a));
    engine.Frame(kDt);
    engine.Frame(kDt);
    EXPECT_EQ(out, (Lines{"a.0", "b.0", "a.1", "b.1", "b.2", "b.3"}));
}

TEST_F(EngineTime, DeactivationStopsRoutinesAndAnInactiveObjectRefusesNewOnes) {
    Lines out;
    host->StartRoutine(Steps(out, "r", 3));
    // This parent is suspended inside a child, so the zero count below shows that a nested wait is
    // stopped too.
    host->StartRoutine(Parent(out, 3, false));
    hostObject->SetActive(false);
    EXPECT_EQ(host->RunningRoutines(), 0);
    EXPECT_EQ(engine.routines().Count(), 0u);

    // Clearing the log ties the messages found below to the refused start alone.
    engine.log().Clear();
    // Calling Steps only creates the coroutine; its body runs when a start is accepted. That is
    // why "refused.0" does not appear in the final list.
    EXPECT_FALSE(host->StartRoutine(Steps(out, "refused", 1)));
    EXPECT_TRUE(engine.log().ContainsSubstring("Cannot start a routine"));
    EXPECT_TRUE(engine.log().ContainsSubstring("'Host'"));

    // Activating the object again does not bring back routines stopped earlier: five more frames
    // add no lines.
    hostObject->SetActive(true);
    for (int i = 0; i < 5; ++i) engine.Frame(kDt);
    EXPECT_EQ(out, (Lines{"r.0", "p.in", "c.in"}));
}

TEST_F(EngineTime, ARoutineMayDestroyItsOwnObject) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "deferred");
        SceneObject* o = engine.CreateObject("Goner");
        Recorder* r = o->AddComponent<Recorder>();
        // The reference turns false once the object is gone, which lets the test ask about it
        // without touching the raw pointers.
        Ref<SceneObject> ref(o);
        r->StartRoutine([](Engine& e, SceneObject* self, bool now) -> Routine {
            co_await NextFrame{};
            // In the immediate case the owner is gone while its routine is still executing, so the
            // body has to reach the next wait without it.
            now ? e.DestroyImmediate(self) : e.Destroy(self);
            co_await NextFrame{};
        }(engine, o, immediate));
        engine.Frame(kDt);
        engine.Frame(kDt);
        EXPECT_FALSE(ref);
        EXPECT_EQ(engine.routines().Count(), 0u);
    }
}

TEST_F(EngineTime, ARoutineThatThrowsIsStoppedWithALogLine) {
    Lines out;
    host->StartRoutine([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }());
    // Started after the throwing routine, so other.1 in that same frame shows the exception does
    // not cut short the frame's remaining routines.
    host->StartRoutine(Steps(out, "other", 2));
    engine.Frame(kDt);
    engine.Frame(kDt);
    EXPECT_TRUE(engine.log().ContainsSubstring("unhandled error"));
    EXPECT_EQ(out, (Lines{"other.0", "other.1", "other.2"}));
    EXPECT_EQ(host->RunningRoutines(), 0);
}

// ---- Delayed calls ---------------------------------------------------------------------------

class DelayedCalls : public EngineTime {
protected:
    // Sits on the same object as the Recorder. Base class members are initialized first, so
    // hostObject is ready here.
    Probe* probe = hostObject->AddComponent<Probe>();
};

TEST_F(DelayedCalls, InvokeCallsTheOperationAfterTheDelayInScaledTime) {
    probe->Invoke("Ping", 1);
    EXPECT_TRUE(probe->IsInvoking());
    EXPECT_EQ(FramesUntil([&] { return probe->pings > 0; }), 60);
    EXPECT_FALSE(probe->IsInvoking());
    // Another second passes with no second ping: a call happens once and does not repeat.
    for (int i = 0; i < 60; ++i) engine.Frame(kDt);
    EXPECT_EQ(probe->pings, 1);

    engine.time().timeScale = 0;
    probe->Invoke("Ping", 0.1f);
    for (int i = 0; i < 60; ++i) engine.Frame(kDt);
    EXPECT_EQ(probe->pings, 1);
    engine.time().timeScale = 1;
    EXPECT_EQ(FramesUntil([&] { return probe->pings > 1; }), 6);
}

TEST_F(DelayedCalls, ACallAskedForDuringAFrameCountsFromTheNextFrame) {
    engine.Frame(kDt);  // the host has started
    for (float delay : {0.0f, 1.0f}) {
        SCOPED_TRACE(delay);
        const int before = probe->pings;
        // OnFrame comes before due delayed calls within a frame, so a zero delay could otherwise
        // run in the frame that asked for it. The hook clears itself to ask only once.
        host->onFrame = [&, delay](Recorder& self) {
            self.onFrame = nullptr;
            probe->Invoke("Ping", delay);
        };
        engine.Frame(kDt);
        EXPECT_EQ(probe->pings, before);  // never in the frame that asked
        EXPECT_EQ(FramesUntil([&] { return probe->pings > before; }), delay == 0 ? 1 : 60);
    }
}

TEST_F(DelayedCalls, CancelledOrUnreachableCallsDoNotHappen) {
    probe->Invoke("Ping", 0.1f);
    probe->Invoke("Ping", 0.2f);
    // One cancel without a name drops both pending calls.
    probe->CancelInvoke();
    EXPECT_FALSE(probe->IsInvoking());

    for (const char* op : {"Nope", "Add"}) {  // unknown, or needs an argument
        SCOPED_TRACE(op);
        engine.log().Clear();
        probe->Invoke(op, 0);
        EXPECT_TRUE(engine.log().ContainsSubstring(std::string("no operation '") + op + "'"));
        EXPECT_FALSE(probe->IsInvoking());
    }

    SceneObject* other = engine.CreateObject("Other");
    Probe* gone = other->AddComponent<Probe>();
    gone->Invoke("Ping", 0.05f);
    engine.DestroyImmediate(other);
    // Half a second is past all the delays used, 0.05, 0.1 and 0.2 s, so any call left behind
    // would have come due, including the one on the destroyed object.
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    EXPECT_EQ(probe->pings, 0);
}

}  // namespace
}  // namespace kh
