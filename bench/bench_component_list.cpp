// Cost of the engine's member lists: a frame over many scripts with a frame hook and over many
// animators, and switching members off and on again (enable/disable churn) for lists that keep
// their order (frame hooks, animators) and one that swaps (tweens). Allocations are reported per
// iteration; a steady churn should make none.
#include <benchmark/benchmark.h>

#include <vector>

#include "CountingAllocator.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"
#include "engine/ui/Tween.h"

namespace {

constexpr float kDt = 1.0f / 60;

class Ticker : public kh::Script {
public:
    int ticks = 0;
    void OnFrame() override { ++ticks; }
};

// `count` objects, each with one T, after a first frame has started them.
template <class T>
struct Crowd {
    kh::Engine engine;
    std::vector<T*> members;
    explicit Crowd(int count) {
        members.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) members.push_back(engine.CreateObject("Member")->AddComponent<T>());
        engine.Frame(kDt);
        engine.Frame(kDt);
    }
};

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                       static_cast<double>(state.iterations()));
}

// One frame with `range(0)` frame-hook scripts.
void BM_FrameHookRound(benchmark::State& state) {
    Crowd<Ticker> crowd(static_cast<int>(state.range(0)));
    const long before = bench::AllocationCount();
    for (auto _ : state) crowd.engine.Frame(kDt);
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One frame with `range(0)` animators (no controller: the list walk and the call, little else).
void BM_AnimatorRound(benchmark::State& state) {
    kh::UseEngineTypes();
    Crowd<kh::Animator> crowd(static_cast<int>(state.range(0)));
    const long before = bench::AllocationCount();
    for (auto _ : state) crowd.engine.Frame(kDt);
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A frame in which 100 of `range(0)` members, spread through the list, go off and on again.
template <class T>
void Churn(benchmark::State& state) {
    Crowd<T> crowd(static_cast<int>(state.range(0)));
    const size_t stride = crowd.members.size() / 100;
    size_t offset = 0;
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        for (size_t i = offset; i < crowd.members.size(); i += stride) crowd.members[i]->SetEnabled(false);
        for (size_t i = offset; i < crowd.members.size(); i += stride) crowd.members[i]->SetEnabled(true);
        offset = (offset + 1) % stride;
        crowd.engine.Frame(kDt);
    }
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * 200);  // switches
}

void BM_FrameHookChurn(benchmark::State& state) { Churn<Ticker>(state); }
void BM_AnimatorChurn(benchmark::State& state) {
    kh::UseEngineTypes();
    Churn<kh::Animator>(state);
}
void BM_TweenChurn(benchmark::State& state) {
    kh::UseEngineTypes();
    Churn<kh::Tween>(state);
}

}  // namespace

BENCHMARK(BM_FrameHookRound)->Arg(1000)->Arg(10000);
BENCHMARK(BM_AnimatorRound)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameHookChurn)->Arg(1000)->Arg(10000);
BENCHMARK(BM_AnimatorChurn)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TweenChurn)->Arg(1000)->Arg(10000);
