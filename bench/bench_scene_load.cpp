// Scene load time against object count: generated scene files of plain objects (a box mesh each)
// placed as roots or under one root, written inline or as instances of a one-object prefab, in a
// scratch folder.
// Each figure is one whole load (read, parse, build, activate) into an empty engine, with the heap
// allocations it made per object; the unload that follows is timed on its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/types/EngineTypes.h"

namespace {

// The values index kStem in SceneName, so the two lists must keep the same order.
enum Shape { kRoots, kOneRoot, kPrefabRoots, kPrefabOneRoot };

const char* const kBox = R"({"type": "PrimitiveMesh", "fields": {"shape": "Box", "color": "#86efac"}})";

// Lays the crates out in rows of 100 along x, with z as the row: i = 250 gives position [50, 0,
// 2].
std::string Object(int i) {
    return R"({"name": "Crate)" + std::to_string(i) + R"(", "transform": {"position": [)" + std::to_string(i % 100) +
           ", 0, " + std::to_string(i / 100) + R"(]}, "components": [)" + kBox + "]}";
}

// Gives crate i the same name and position as Object does, but leaves the mesh to the prefab, so
// both forms describe the same crates.
std::string Instance(int i) {
    return R"({"prefab": "Crate", "name": "Crate)" + std::to_string(i) + R"(", "transform": {"position": [)" +
           std::to_string(i % 100) + ", 0, " + std::to_string(i / 100) + "]}}";
}

std::string SceneText(Shape shape, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each entry but the first, since JSON allows no trailing one.
        if (i) list += ",\n";
        list += shape == kPrefabRoots || shape == kPrefabOneRoot ? Instance(i) : Object(i);
    }
    if (shape == kOneRoot || shape == kPrefabOneRoot)
        return R"({"objects": [{"name": "Yard", "children": [)" + list + "]}]}";
    return R"({"objects": [)" + list + "]}";
}

// The content folder: one scene per shape and count, and the prefab the instances place.
const std::string& Content() {
    static const bench::ScratchFolder folder("scene-load");
    // A static initialiser, so the folders and the prefab are written once, on the first call. The
    // temporary stream closes at the end of its statement, so the prefab is on disk before a
    // caller gets the path.
    static const bool written = [] {
        std::filesystem::create_directories(folder.path() + "/scenes");
        std::filesystem::create_directories(folder.path() + "/prefabs");
        std::ofstream(folder.path() + "/prefabs/Crate.json")
            << R"({"objects": [{"name": "Crate", "components": [)" << kBox << "]}]}";
        return true;
    }();
    (void)written;
    return folder.path();
}

std::string SceneName(Shape shape, int count) {
    static const char* const kStem[] = {"Roots", "OneRoot", "PrefabRoots", "PrefabOneRoot"};
    const std::string name = kStem[shape] + std::to_string(count);
    const std::string path = Content() + "/scenes/" + name + ".json";
    // The library may run a benchmark function several times while it settles the iteration count;
    // later runs reuse the file, whose name is fixed by shape and count.
    if (!std::filesystem::exists(path)) std::ofstream(path) << SceneText(shape, count);
    return name;
}

void BM_Load(benchmark::State& state, Shape shape) {
    const int count = static_cast<int>(state.range(0));
    // Writes the scene file ahead of the timed loop, so generating the text is not measured.
    const std::string name = SceneName(shape, count);
    // Declared before the engine, so it is destroyed after it and the data folder outlasts its
    // user.
    const bench::ScratchFolder data("scene-load-data");
    kh::Engine engine([&] {
        kh::UseEngineTypes();
        kh::Engine::Options o;
        o.dataFolder = data.path();
        o.contentRoot = Content();
        return o;
    }());
    double unloadSeconds = 0;
    long loadAllocations = 0;
    for (auto _ : state) {
        std::string error;
        const long allocationsBefore = bench::AllocationCount();
        kh::Scene* scene = engine.sceneManager().LoadSceneNow(name, kh::LoadMode::Additive, &error);
        loadAllocations += bench::AllocationCount() - allocationsBefore;
        if (!scene) {
            state.SkipWithError(("the scene did not load: " + error).c_str());
            // SkipWithError does not leave the loop by itself, and the unload below needs a scene.
            break;
        }
        // The unload runs with the timer paused and after the allocation count is taken, so it
        // enters neither load figure, and the next load starts with this scene gone.
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        engine.UnloadScene(*scene);
        unloadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["objects"] = count;
    // The rate is count * 1e-6 * iterations / seconds, and the inversion turns it into
    // microseconds per object: 1000 objects in 5 ms a load give 0.001 / 0.005 = 0.2, inverted to
    // 5.
    state.counters["us_per_object"] = benchmark::Counter(
        static_cast<double>(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The sum covers every load; kAvgIterations divides it by their number.
    state.counters["allocs_per_object"] = benchmark::Counter(static_cast<double>(loadAllocations) / count,
                                                             benchmark::Counter::kAvgIterations);
    state.counters["unload_ms"] = benchmark::Counter(unloadSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

BENCHMARK_CAPTURE(BM_Load, roots, kRoots)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Load, one_root, kOneRoot)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Load, prefab_roots, kPrefabRoots)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Load, prefab_one_root, kPrefabOneRoot)->Apply(Sizes);

}  // namespace
