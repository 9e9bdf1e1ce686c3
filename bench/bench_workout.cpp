// A frame of the workout gym (tests/scenarios/workout) on the shipped content: the father standing on
// the mat with nothing running, and in the middle of a tapped push-up workout (the slow-down ticks,
// taps, rep events, the timer label). Reports the median frame over repetitions and the heap
// allocations per frame: over every frame, and over the steady frames, the ones with no rep, no
// slow-down tick and no new second on the timer.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CountingAllocator.h"
#include "GeneratedScene.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/UIManager.h"
#include "game/core/GameTypes.h"
#include "game/minigames/physical/TapWorkOut.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kTapEveryFrames = 9;  // about seven taps a second

std::string GymText() {
    std::ifstream in(std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/workout/WorkoutTest.json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_WorkoutFrame(benchmark::State& state) {
    const bool working = state.range(0) != 0;
    kh::UseGameTypes();
    const bench::ScratchFolder data("workout");
    kh::Engine engine(bench::ShippedContentOptions(data.path()));
    engine.log().SetCapture(false);  // a long run would only pile up "Performing..." lines
    std::string error;
    if (!bench::AddGeneratedScene(engine, "WorkoutTest", "workout gym", GymText(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    kh::UIManager* hud = kh::UIManager::Instance(engine);
    kh::SceneObject* zoneObject = engine.FindByPath("Level/Gym/PushUps");
    kh::TapWorkOut* zone = zoneObject ? zoneObject->GetComponent<kh::TapWorkOut>() : nullptr;
    kh::SceneObject* father = engine.FindByPath("Father");
    if (!hud || !zone || !father) {
        state.SkipWithError("the gym has no HUD, push-up zone or father");
        return;
    }
    // Long enough that the workout never ends while measured.
    zone->TotalRep = 1 << 30;
    zone->TimeRequired = 1e6f;
    father->transform().SetPosition({0, 0, 4});
    for (int i = 0; i < 10; ++i) engine.Frame(kDt);
    if (working) {
        hud->ActionButton->Press();
        for (int i = 0; i < 600; ++i) engine.Frame(kDt);  // through the countdown
        if (!zone->StartExercise) {
            state.SkipWithError("the workout did not start counting");
            return;
        }
    }
    kh::Button* tap = hud->TapButton1.get();
    const kh::Animator* body = father->GetComponent<kh::Animator>();
    const kh::RichText* timer = hud->TimerTxt.get();
    long frames = 0, steadyFrames = 0, steadyAllocations = 0;
    int frame = 0;
    const long allocationsBefore = bench::AllocationCount();
    const int repsBefore = zone->count;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        const int reps = zone->count;
        const float speed = body->speed;
        const size_t timerText = timer->text.size() * 100 + static_cast<size_t>(timer->text.back());
        if (working && ++frame % kTapEveryFrames == 0) tap->Press();
        engine.Frame(kDt);
        const bool event = zone->count != reps || body->speed != speed ||
                           timer->text.size() * 100 + static_cast<size_t>(timer->text.back()) != timerText;
        if (!event) {
            ++steadyFrames;
            steadyAllocations += bench::AllocationCount() - before;
        }
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                         static_cast<double>(frames);
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0;
    state.counters["reps_per_1000_frames"] = 1000.0 * static_cast<double>(zone->count - repsBefore) /
                                             static_cast<double>(frames);
}

}  // namespace

BENCHMARK(BM_WorkoutFrame)
    ->ArgName("workout")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
