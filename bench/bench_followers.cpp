// Frame cost of the Home level headless while the father walks in a circle, with the family asleep
// or idle (0 followers) and with mum, both children and the dog following him (4), and heap
// allocations per steady-state frame (counted by replacing the global allocator in this program).
#include <benchmark/benchmark.h>

#include <string>

#include "CountingAllocator.h"
#include "HomeLevel.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Engine.h"
#include "game/world/AIController.h"
#include "game/world/NPCHandler.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Home : bench::HomeLevel {
    Home() : HomeLevel("followers") {}

    // Gets the family up as the second day does: children beside the sofa, everyone following.
    const char* WakeFamily() {
        kh::NPCHandler* family = Find<kh::NPCHandler>("Family");
        if (!family) return "no NPCHandler at Family";
        family->SetBoyPosition(kh::Ref<kh::SceneObject>(engine.FindByPath("Family/BoyMorning")));
        family->SetGirlPosition(kh::Ref<kh::SceneObject>(engine.FindByPath("Family/GirlMorning")));
        for (const char* path : {"KidsInBed/BoyInBed/SleepingBoy", "KidsInBed/GirlInBed/SleepingGirl", "Mom", "Dog"}) {
            kh::SceneObject* o = engine.FindByPath(path);
            kh::AIController* ai = o ? o->GetComponent<kh::AIController>() : nullptr;
            kh::Animator* legs = o ? o->GetComponent<kh::Animator>() : nullptr;
            if (!ai || !legs) return "a family member has no AIController or Animator";
            legs->SetEnabled(true);
            ai->SetEnabled(true);
        }
        return nullptr;
    }

    const char* StartWalking(bool followers) {
        if (const char* error = SkipToPlay()) return error;
        if (followers)
            if (const char* error = WakeFamily()) return error;
        // Long enough for the followers to catch up and for the one-off moments of the first seconds
        // (the controls hint finishing) to pass.
        Walk(900);
        return nullptr;
    }
};

// Argument: 0 with the family standing still, 4 with all four following.
void BM_HomeFollowersFrame(benchmark::State& state) {
    Home home;
    if (const char* error = home.StartWalking(state.range(0) == 4)) {
        state.SkipWithError(error);
        return;
    }
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        home.Drive();
        const long before = bench::AllocationCount();
        home.engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_HomeFollowersFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
