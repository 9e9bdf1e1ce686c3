// Frame cost of the Office headless, as on a phone, and heap allocations per steady-state frame
// (counted by replacing the global allocator in this program): the first day at work once its
// arrival cutscene is over and its alert waits, and the big meeting with the boss's opening talk
// open. Sam walks his rounds of the lobby in both, so the follower's steering is in the frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "CountingAllocator.h"
#include "PhoneGame.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Office {
    bench::ScratchFolder data{"office"};
    kh::Engine engine;
    kh::SceneObject* sam = nullptr;

    explicit Office(int level) : engine(bench::PhoneGameOptions(data.path())) {
        engine.sceneManager().LoadSceneNow("Splash", kh::LoadMode::Single);
        if (kh::DataManager* dm = kh::DataManager::Instance(engine); dm && dm->Data) dm->Data->Activity = level;
        engine.sceneManager().LoadSceneNow("Office", kh::LoadMode::Single);
        for (int f = 0; f < 120 && !engine.FindByPath("OfficeContent"); ++f) engine.Frame(kDt);
        sam = engine.FindByPath("People/Sam");
        for (int i = 0; i < 900; ++i) engine.Frame(kDt);  // the opening over, or the talk waiting: the steady state
    }

    // 1 when the day's activity is the one running, so the figures are for the day and not an empty place.
    double DayRunning(int level) const {
        kh::SceneObject* day = engine.FindByPath(level == 3 ? "Activities/FirstDayAtWork" : "Activities/BigMeeting");
        return day && day->activeInHierarchy() ? 1 : 0;
    }

    kh::Vec3 SamPosition() const { return sam ? sam->transform().position() : kh::Vec3(0, 0, 0); }
};

void BM_OfficeFrame(benchmark::State& state) {
    Office office(static_cast<int>(state.range(0)));
    kh::Vec3 sam = office.SamPosition();
    double walked = 0;
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        office.engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
        const kh::Vec3 now = office.SamPosition();
        walked += std::hypot(now.x - sam.x, now.z - sam.z);
        sam = now;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / (frames ? static_cast<double>(frames) : 1);
    state.counters["sam_walked_m"] = walked;
    state.counters["day_running"] = office.DayRunning(
        static_cast<int>(state.range(0)));  // shows the follower really walked during the measured frames
}

}  // namespace

// 3: the first day at work; 4: the big meeting.
BENCHMARK(BM_OfficeFrame)
    ->Arg(3)
    ->Arg(4)
    ->ArgName("level")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
