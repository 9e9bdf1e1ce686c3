// The cost of driving: the player's car and 20 other cars on raycast wheels, all moving, one physics
// step a frame. Heap allocations are counted through operator new and through Bullet's own allocator.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "engine/physics/CarMove.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"

namespace {

std::atomic<long> g_bulletAllocations{0};
void* CountedBulletAlloc(size_t n) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void CountedBulletFree(void* p) { std::free(p); }

constexpr float kDt = 0.02f;  // one fixed step a frame

struct Traffic {
    kh::Engine engine{[] {
        kh::Registry().Install<kh::EngineTypes>();
        btAlignedAllocSetCustom(CountedBulletAlloc, CountedBulletFree);
        return kh::Engine::Options{};
    }()};
    std::vector<kh::CarMove*> cars;
    int frame = 0;

    explicit Traffic(int count) {
        kh::SceneObject* floor = engine.CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<kh::BoxCollider>()->SetSize({1000, 1, 1000});
        // A town's worth of static boxes for the broadphase, off to one side so no car gets wedged.
        for (int i = 0; i < 200; ++i) {
            kh::SceneObject* box = engine.CreateObject("Box" + std::to_string(i));
            box->transform().SetPosition({float(i % 20) * 10 + 250, 0.5f, float(i / 20) * 10 - 50});
            box->AddComponent<kh::BoxCollider>()->SetSize({1, 1, 1});
        }
        for (int i = 0; i < count; ++i) {
            kh::SceneObject* car = engine.CreateObject("Car" + std::to_string(i));
            car->transform().SetPosition({float(i % 7) * 50 - 150, 0.45f, float(i / 7) * 50 - 50});
            auto* box = car->AddComponent<kh::BoxCollider>();
            box->SetSize({1.8f, 0.9f, 4});
            box->SetCenter({0, 0.6f, 0});
            car->AddComponent<kh::Rigidbody>()->SetMass(1200);
            auto* move = car->AddComponent<kh::CarMove>();
            for (const kh::Vec3& p : {kh::Vec3(-0.85f, 0, 1.3f), kh::Vec3(0.85f, 0, 1.3f), kh::Vec3(-0.85f, 0, -1.3f),
                                      kh::Vec3(0.85f, 0, -1.3f)}) {
                kh::SceneObject* wheel = engine.CreateObject("Wheel", car);
                wheel->transform().SetLocalPosition(p);
                move->wheels.emplace_back(wheel);
            }
            cars.push_back(move);
        }
        for (int i = 0; i < 600; ++i) Frame();  // settled, under way and every pair met: the steady state
    }

    // Every car drives round in a wobbly circle (so it stays on its patch of floor), now and then braking.
    void Frame() {
        ++frame;
        for (size_t i = 0; i < cars.size(); ++i) {
            const float phase = 0.02f * float(frame) + float(i);
            const bool braking = (frame / 120 + static_cast<int>(i)) % 5 == 0;
            cars[i]->Move(braking ? 0.0f : 0.7f, braking ? -1.0f : 0.7f, 0, 0.6f + 0.4f * std::sin(phase));
        }
        engine.Frame(kDt);
    }
};

void BM_CarsPhysicsFrame(benchmark::State& state) {
    Traffic traffic(static_cast<int>(state.range(0)));
    long allocations = 0, bulletAllocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        const long bulletBefore = g_bulletAllocations.load();
        traffic.Frame();
        allocations += bench::AllocationCount() - before;
        bulletAllocations += g_bulletAllocations.load() - bulletBefore;
        ++frames;
    }
    const double n = frames ? static_cast<double>(frames) : 1;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["bullet_allocs_per_frame"] = static_cast<double>(bulletAllocations) / n;
    // Shows the cars were really under way while measured.
    double speeds = 0;
    for (const kh::CarMove* car : traffic.cars) speeds += std::abs(car->currentSpeed());
    state.counters["mean_speed"] = speeds / static_cast<double>(traffic.cars.size());
}

}  // namespace

// The player's car alone, and with 20 other cars.
BENCHMARK(BM_CarsPhysicsFrame)
    ->Arg(1)
    ->Arg(21)
    ->ArgName("cars")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
