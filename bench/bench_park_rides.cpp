// Frame cost of the park day headless, as on a phone, at its busiest: the father on the swing in the
// City's park with the family standing by, the town's traffic on the ring, an arrow answered by key as
// soon as it shows and an extra burst every 31 frames (so several effects play at once); and heap
// allocations per steady-state frame, counted by replacing the global allocator in this program. The
// day is reached the way a player does: the park stop's and the ride's buttons, then OK on the intro.
#include <benchmark/benchmark.h>

#include <string>

#include "CityDay.h"
#include "CountingAllocator.h"
#include "PhoneGame.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/ButtonEventsAssign.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"
#include "game/minigames/physical/ParkRideMoves.h"
#include "game/minigames/physical/ParticleHandler.h"
#include "game/minigames/physical/Swipe.h"

namespace {

constexpr float kDt = 1.0f / 60;

const kh::KeyCode kAnswerKeys[] = {kh::KeyCode::RightArrow, kh::KeyCode::LeftArrow, kh::KeyCode::UpArrow,
                                   kh::KeyCode::DownArrow};

struct ParkDay {
    bench::ScratchFolder data{"park-rides"};
    kh::Engine engine;
    kh::Input& input;
    kh::ParkRideMoves* ride = nullptr;
    kh::ParticleHandler* particles = nullptr;
    kh::KeyCode held = kh::KeyCode::None;
    long frame = 0;
    const char* problem = nullptr;

    ParkDay() : engine(bench::PhoneGameOptions(data.path())), input(engine.Service<kh::Input>()) {
        engine.log().SetCapture(false);  // as the game runs: the swipe and rep lines are not kept
        problem = bench::StartCityDay(engine, 8, "ParkRides", kDt, "the park day did not start");
        if (problem) return;
        for (int i = 0; i < 60; ++i) engine.Frame(kDt);
        if (!Press("HUD/Alert/Ok") || !Click("Activities/ParkRides/ParkAtTheGate")) {
            problem = "no opening alert or park stop";
            return;
        }
        for (int i = 0; i < 120; ++i) engine.Frame(kDt);  // the family out of the car
        if (!Click("Activities/ParkRides/RideTheSwing")) {
            problem = "no ride zone";
            return;
        }
        kh::SceneObject* swing = engine.FindByPath("Activities/ParkRides/Swing");
        ride = swing ? swing->GetComponent<kh::ParkRideMoves>() : nullptr;
        particles = kh::ParticleHandler::Instance(engine);
        if (!ride || !particles || !ride->GetSwipe.get() || !ride->OkayBtn) {
            problem = "the swing has no ParkRideMoves, Swipe, OK button or ParticleHandler";
            return;
        }
        for (int i = 0; i < 30; ++i) engine.Frame(kDt);
        ride->OkayBtn->Press();
        for (int i = 0; i < 370; ++i) Step();  // the countdown, to the first arrow
        // Warm-up: buffers grown, and the effect pool grown to what this burst rate needs (the extra
        // bursts lend out more copies at once than play can, so a random run of one template clones a
        // few more copies within the first few minutes of game time).
        for (int i = 0; i < 15000; ++i) Step();
    }

    bool Press(const char* path) {
        kh::SceneObject* o = engine.FindByPath(path);
        kh::Button* b = o ? o->GetComponent<kh::Button>() : nullptr;
        if (b) b->Press();
        return b != nullptr;
    }

    // What the action button does in that zone.
    bool Click(const char* path) {
        kh::SceneObject* o = engine.FindByPath(path);
        kh::ButtonEventsAssign* e = o ? o->GetComponent<kh::ButtonEventsAssign>() : nullptr;
        if (e) e->OnButtonClick.Invoke();
        return e != nullptr;
    }

    void Step() {
        if (ride) ride->TimeForTaskDone = 5;  // held, so the ride never ends
        if (held != kh::KeyCode::None) {
            input.SetKey(held, false);
            held = kh::KeyCode::None;
        }
        if (frame % 31 == 0) particles->SwipeCorrect(ride->ParticlePos);
        if (ride->GetSwipe->enabled()) {
            held = kAnswerKeys[ride->rand & 3];
            input.SetKey(held, true);
        }
        engine.Frame(kDt);
        ++frame;
    }
};

void BM_ParkRideFrame(benchmark::State& state) {
    ParkDay day;
    if (day.problem) {
        state.SkipWithError(day.problem);
        return;
    }
    const long correctBefore = day.ride->count;
    const auto copiesBefore = day.particles->pool()->inUse() + day.particles->pool()->resting();
    long allocations = 0;
    int64_t frames = 0;
    int64_t lastAllocating = -1;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        day.Step();
        const long n = bench::AllocationCount() - before;
        if (n) lastAllocating = frames;
        allocations += n;
        ++frames;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["last_allocating_frame"] = static_cast<double>(lastAllocating);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / (frames ? static_cast<double>(frames) : 1);
    state.counters["right_answers"] = static_cast<double>(day.ride->count - correctBefore);  // the ride was played
    state.counters["effects_playing"] = day.particles->pool()->inUse();
    // Copies cloned while measuring, when every copy of a template was lent out at once.
    state.counters["copies_grown"] = static_cast<double>(day.particles->pool()->inUse() +
                                                         day.particles->pool()->resting() - copiesBefore);
}

}  // namespace

BENCHMARK(BM_ParkRideFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
