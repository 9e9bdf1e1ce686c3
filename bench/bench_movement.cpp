// Frame cost of the movement yard headless with the father walking, and heap allocations per
// steady-state frame (counted by replacing the global allocator in this program).
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Yard {
    bench::ScratchFolder data{"move"};
    kh::Engine engine;
    Yard()
        : engine([this] {
              kh::UseGameTypes();
              return bench::ShippedContentOptions(data.path());
          }()) {
        engine.sceneManager().LoadSceneNow("MovementTest", kh::LoadMode::Single);
        // Walk in a wide circle so the father never reaches a wall.
        auto& input = engine.Service<kh::Input>();
        input.SetVirtualAxis("Vertical", 1.0f, kh::InputSource::Script);
        input.SetVirtualAxis("Horizontal", 0.3f, kh::InputSource::Script);
        for (int i = 0; i < 240; ++i) engine.Frame(kDt);  // settle into the walk
    }
};

void BM_MovementYardFrame(benchmark::State& state) {
    Yard yard;
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        yard.engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

}  // namespace

BENCHMARK(BM_MovementYardFrame)->Unit(benchmark::kMicrosecond);
