// Frame cost of a generated world that grows: static box colliders by count and by how deep they
// sit in the hierarchy, one kinematic body walking among them and three ray casts a frame, as the
// movement controller casts them (two down for the ground, one ahead for walls).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "CountingAllocator.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Yard {
    kh::Engine engine{[] {
        kh::Registry().Install<kh::EngineTypes>();
        return kh::Engine::Options{};
    }()};
    kh::PhysicsWorld& world = engine.Service<kh::PhysicsWorld>();
    kh::SceneObject* walker = nullptr;
    float angle = 0;

    // `count` boxes on a grid, each `depth` levels down: groups of ten share a chain of parents.
    Yard(int count, int depth) {
        kh::SceneObject* floor = engine.CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<kh::BoxCollider>()->SetSize({400, 1, 400});
        kh::SceneObject* group = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0) {
                group = nullptr;
                for (int level = 1; level < depth; ++level) {
                    group = engine.CreateObject("Group" + std::to_string(i) + "_" + std::to_string(level), group);
                    group->transform().SetLocalPosition({0.1f, 0, 0.1f});
                    group->transform().SetLocalEulerAngles({0, 3, 0});
                }
            }
            kh::SceneObject* box = engine.CreateObject("Box" + std::to_string(i), group);
            const int side = 100;
            box->transform().SetPosition({float(i % side) * 3 - 150, 0.5f, float(i / side) * 3 - 150});
            box->AddComponent<kh::BoxCollider>()->SetSize({1, 1, 1});
        }
        walker = engine.CreateObject("Walker");
        walker->transform().SetPosition({1.5f, 1, 1.5f});
        auto* capsule = walker->AddComponent<kh::CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        walker->AddComponent<kh::Rigidbody>()->SetKinematic(true);
        for (int i = 0; i < 120; ++i) Frame();
    }

    void Frame() {
        angle += 0.01f;
        const kh::Vec3 at(1.5f + 20 * std::cos(angle), 1, 1.5f + 20 * std::sin(angle));
        walker->transform().SetPosition(at);
        const kh::Vec3 forward(-std::sin(angle), 0, std::cos(angle));
        kh::RaycastHit hit;
        world.Raycast(at + forward * 0.2f, {0, -1, 0}, 1.5f, kh::kAllLayers, kh::QueryTriggers::Ignore, &hit);
        world.Raycast(at - forward * 0.2f, {0, -1, 0}, 1.5f, kh::kAllLayers, kh::QueryTriggers::Ignore, &hit);
        world.Raycast(at, forward, 0.6f, kh::kAllLayers, kh::QueryTriggers::Ignore, nullptr);
        engine.Frame(kDt);
    }
};

void BM_GrowingWorldFrame(benchmark::State& state) {
    Yard yard(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        yard.Frame();
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

}  // namespace

BENCHMARK(BM_GrowingWorldFrame)
    ->ArgsProduct({{100, 1000, 10000}, {1, 5}})
    ->ArgNames({"colliders", "depth"})
    ->Unit(benchmark::kMicrosecond);
