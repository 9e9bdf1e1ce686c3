// Frame cost of the movement yard headless with the father walking, and heap allocations per
// steady-state frame (counted by replacing the global allocator in this program).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneManager.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// g++ cannot see that these replace the global pair together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float kDt = 1.0f / 60;

std::string TempFolder() {
    char tmpl[] = "/tmp/kinhold-bench-move-XXXXXX";
    const char* made = mkdtemp(tmpl);
    return made ? made : "/tmp";
}

struct Yard {
    kh::Engine engine;
    Yard()
        : engine([] {
              kh::UseGameTypes();
              kh::Engine::Options o;
              o.dataFolder = TempFolder();
              o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
              return o;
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
        const long before = g_allocations.load(std::memory_order_relaxed);
        yard.engine.Frame(kDt);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

}  // namespace

BENCHMARK(BM_MovementYardFrame)->Unit(benchmark::kMicrosecond);
