// Navigation on the Home place: building its mesh from the colliders, loading the baked mesh the game
// ships instead, one route query, and a crowd of 50 agents stepped once a frame with its
// heap allocations counted (the global allocator is replaced in this program).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/nav/BakedNavMesh.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;

// The Home scene and the house, loaded as the game loads them, with the scene's own settings.
struct Home {
    bench::ScratchFolder data{"nav"};
    kh::Engine engine;
    kh::NavBuildSettings settings;
    kh::LayerMask layers;
    kh::NavGeometry geometry;
    kh::NavMesh& nav;
    Home()
        : engine([this] {
              kh::UseGameTypes();
              return bench::ShippedContentOptions(data.path());
          }()),
          nav(engine.Service<kh::NavMesh>()) {
        engine.sceneManager().LoadSceneNow("Home", kh::LoadMode::Single);
        engine.sceneManager().LoadSceneNow("HomeContent", kh::LoadMode::Additive);
        kh::NavMeshSettings* s = engine.FindObjectOfType<kh::NavMeshSettings>();
        settings.agentRadius = s->agentRadius;
        settings.agentHeight = s->agentHeight;
        settings.agentClimb = s->agentClimb;
        settings.agentSlope = s->agentSlope;
        settings.cellSize = s->cellSize;
        settings.cellHeight = s->cellHeight;
        layers = s->walkableLayers;
        geometry = kh::NavGeometry::FromScene(engine, layers);
        nav.Build(settings, geometry);
    }
};

void BM_BuildHomeMesh(benchmark::State& state) {
    Home home;
    for (auto _ : state) {
        const kh::NavGeometry geometry = kh::NavGeometry::FromScene(home.engine, home.layers);
        benchmark::DoNotOptimize(home.nav.Build(home.settings, geometry));
    }
    state.counters["triangles"] = home.geometry.triangleCount();
}

// What the game does instead: read content/navmesh/Home.json and load its bytes.
void BM_LoadBakedHomeMesh(benchmark::State& state) {
    Home home;
    kh::NavMeshSettings* settings = home.engine.FindObjectOfType<kh::NavMeshSettings>();
    const std::string path = kh::BakedNavMesh::PathFor(std::string(KINHOLD_SOURCE_DIR) + "/content",
                                                       settings->bakedMesh);
    size_t bytes = 0;
    for (auto _ : state) {
        kh::BakedNavMesh baked;
        std::string error;
        if (!baked.Read(path, error) || !home.nav.Load(home.settings, baked.data, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        bytes = baked.data.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// From the father's start in the garden to the far corner of the kids' room, around the walls.
void BM_PathQuery(benchmark::State& state) {
    Home home;
    kh::NavMeshPath path;
    long allocations = 0;
    int64_t queries = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        benchmark::DoNotOptimize(home.nav.CalculatePath(kh::Vec3(9, 0, 2), kh::Vec3(-4.5f, 0, 11.5f), path));
        allocations += bench::AllocationCount() - before;
        ++queries;
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
    state.counters["allocs_per_query"] = queries ? static_cast<double>(allocations) / static_cast<double>(queries) : 0;
}

// 50 agents walking back and forth across the yard and the driveway; each turns round when it arrives.
void BM_Crowd50Step(benchmark::State& state) {
    Home home;
    std::vector<kh::NavMeshAgent*> agents;
    std::vector<kh::Vec3> ends;
    for (int i = 0; i < 50; ++i) {
        kh::SceneObject* o = home.engine.CreateObject("Walker");
        const float x = 5.0f + static_cast<float>(i % 10) * 1.2f, z = -8.0f + static_cast<float>(i / 10) * 1.5f;
        o->transform().SetPosition(kh::Vec3(x, 0, z));
        kh::NavMeshAgent* a = o->AddComponent<kh::NavMeshAgent>();
        a->radius = 0.3f;
        a->stoppingDistance = 0.5f;
        agents.push_back(a);
        ends.push_back(kh::Vec3(x, 0, z + 14));
        a->SetDestination(ends.back());
    }
    auto tick = [&] {
        home.nav.Step(kDt);
        for (size_t i = 0; i < agents.size(); ++i) {
            kh::NavMeshAgent* a = agents[i];
            if (a->hasPath() && a->remainingDistance() <= a->stoppingDistance) {
                const kh::Vec3 here = a->object().transform().position();
                ends[i] = kh::Vec3(here.x, 0, ends[i].z > 0 ? -8.0f : 6.0f);
                a->SetDestination(ends[i]);
            }
        }
    };
    for (int i = 0; i < 120; ++i) tick();  // paths planned, everyone walking
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        tick();
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

}  // namespace

BENCHMARK(BM_BuildHomeMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBakedHomeMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crowd50Step)->Unit(benchmark::kMicrosecond);
