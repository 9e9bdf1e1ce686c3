// The measured loop of a frame benchmark: one step per iteration, and the heap allocations those
// steps made, per step, as a counter.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>

#include "CountingAllocator.h"

namespace bench {

// Returns the number of steps run. Only the steps are counted, not the benchmark's own bookkeeping.
template <class Step>
int64_t MeasureFrames(benchmark::State& state, Step&& step, const char* counter = "allocs_per_frame") {
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        step();
        allocations += AllocationCount() - before;
        ++frames;
    }
    state.counters[counter] = static_cast<double>(allocations) / (frames ? static_cast<double>(frames) : 1);
    return frames;
}

}  // namespace bench
