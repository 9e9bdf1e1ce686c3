// Contact shadows' cost per frame: placing the discs of `count` casters standing on a ground box, with
// the ground found by real physics rays as the window does. "still": nothing moves, so each caster
// probes about once a second. "moving": every caster moves every frame, so each probes every few
// frames. Reports allocations per frame too (the steady state should make none).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "GeneratedScene.h"
#include "engine/physics/Physics.h"
#include "engine/render/ContactShadows.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace {

std::string Scene(int count) {
    std::string objects = R"({"name":"Ground","transform":{"position":[0,-0.5,0],"scale":[400,1,400]},
        "components":[{"type":"PrimitiveMesh"},{"type":"BoxCollider"}]})";
    for (int i = 0; i < count; ++i) {
        const int x = i % 40 - 20, z = i / 40 - 20;
        objects += R"(,{"name":"C)" + std::to_string(i) + R"(","transform":{"position":[)" + std::to_string(x * 2) +
                   ",0.5," + std::to_string(z * 2) +
                   R"(]},"components":[{"type":"PrimitiveMesh"},{"type":"BoxCollider"}]})";
    }
    return R"({"objects":[)" + objects + "]}";
}

void Run(benchmark::State& state, bool moving) {
    kh::UseEngineTypes();
    kh::Engine engine;
    std::string error;
    if (!bench::AddGeneratedScene(engine, "Bench", "bench", Scene(static_cast<int>(state.range(0))), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    kh::PhysicsWorld& physics = engine.Service<kh::PhysicsWorld>();
    std::vector<kh::RaycastHit> hits;
    hits.reserve(16);
    kh::ContactShadows shadows;
    shadows.SetGroundProbe([&](const kh::SceneObject& caster, const kh::Vec3& from, float drop, float& y) {
        physics.RaycastAll(from, kh::Vec3(0, -1, 0), drop, hits);
        for (const kh::RaycastHit& h : hits)
            if (h.distance >= 0.01f && h.collider && &h.collider->object() != &caster) {
                y = h.point.y;
                return true;
            }
        return false;
    });
    const auto& meshes = engine.Service<kh::PrimitiveMeshRegistry>().meshes();
    int frame = 0;
    for (int i = 0; i < 120; ++i) shadows.Update(meshes, frame++, kh::Vec3(0, 10, 0), 1000);  // settle
    const long allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        if (moving)
            for (kh::PrimitiveMesh* m : meshes) {
                kh::Transform& t = m->object().transform();
                t.SetPosition(t.position() + kh::Vec3(frame % 2 ? 0.01f : -0.01f, 0, 0));
            }
        shadows.Update(meshes, frame++, kh::Vec3(0, 10, 0), 1000);
        benchmark::DoNotOptimize(shadows.blobs().data());
    }
    state.counters["discs"] = static_cast<double>(shadows.blobs().size());
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                         static_cast<double>(state.iterations());
}

void BM_ContactShadowsStill(benchmark::State& state) { Run(state, false); }
void BM_ContactShadowsMoving(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_ContactShadowsStill)->Arg(50)->Arg(250)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContactShadowsMoving)->Arg(50)->Arg(250)->Unit(benchmark::kMicrosecond);
