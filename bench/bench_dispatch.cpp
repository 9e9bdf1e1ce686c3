// Cost of the game hub's per-frame callback list beside loops over the same calls: one the compiler
// may inline, and the fair one, the same number of out-of-line calls through a function pointer it
// cannot see through. Allocations are reported per invocation.
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "engine/reflect/CallbackList.h"
#include "engine/scene/Engine.h"

namespace {

class Ticker : public kh::Script {
public:
    int ticks = 0;
    void TickUpdate() { ++ticks; }
};

struct TickTag;
constexpr int kCount = 10000;

struct World {
    kh::Engine engine;
    std::vector<Ticker*> tickers;
    kh::CallbackList<TickTag> list;
    World() {
        for (int i = 0; i < kCount; ++i) {
            kh::SceneObject* o = engine.CreateObject("Ticker");
            auto* t = o->AddComponent<Ticker>();
            tickers.push_back(t);
            list.Add<&Ticker::TickUpdate>(t);
        }
    }
};

World& TheWorld() {
    static World w;
    return w;
}

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                       static_cast<double>(state.iterations()));
}

void BM_CallbackList10k(benchmark::State& state) {
    World& w = TheWorld();
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        w.list.Invoke();
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * kCount);
}

// A frame after something was destroyed: the list checks every entry's handle once more.
void BM_CallbackList10kAfterADestroy(benchmark::State& state) {
    World& w = TheWorld();
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        w.engine.objects().CountDestroy();  // as a destroy elsewhere would
        w.list.Invoke();
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Inlined: the compiler may fold the calls into the loop.
void BM_PlainLoop10k(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (Ticker* t : w.tickers) t->TickUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void CallTick(kh::EngineObject* object) { static_cast<Ticker*>(object)->TickUpdate(); }

// The fair baseline: every call is a real indirect call, as the list makes them.
void BM_OutOfLineLoop10k(benchmark::State& state) {
    World& w = TheWorld();
    void (*call)(kh::EngineObject*) = &CallTick;
    for (auto _ : state) {
        benchmark::DoNotOptimize(call);  // the compiler no longer knows where it points
        for (Ticker* t : w.tickers) call(t);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The same calls through weak handles resolved each time, without the list's bookkeeping.
void BM_HandleLoop10k(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<kh::Ref<Ticker>> refs(w.tickers.begin(), w.tickers.end());
    for (auto _ : state) {
        for (auto& r : refs)
            if (Ticker* t = r.get()) t->TickUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

BENCHMARK(BM_PlainLoop10k);
BENCHMARK(BM_OutOfLineLoop10k);
BENCHMARK(BM_HandleLoop10k);
BENCHMARK(BM_CallbackList10k);
BENCHMARK(BM_CallbackList10kAfterADestroy);
