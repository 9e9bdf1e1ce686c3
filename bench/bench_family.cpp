// The family's bodies: primitives each prefab draws, and the frame cost and heap allocations of a
// yard of families all posed by their animators at once (people and dogs walking, the fathers
// standing), headless.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "engine/anim/Animator.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kFamilies = 5;
// Both the yard's inner loop and the DenseRange at the end of the file index this with a literal 0
// to 4, so adding or removing a body means changing those too.
const char* const kBodies[] = {"Father", "Mother", "Boy", "Girl", "Dog"};

// A content folder holding the shipped prefabs and animators and whatever scene a benchmark writes.
struct FamilyContent {
    bench::ScratchFolder folder{"family"};
    // The copies use the throwing overloads, so a missing shipped file ends the benchmark here
    // rather than at a later load.
    FamilyContent() {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(KINHOLD_SOURCE_DIR) / "content";
        for (const char* sub : {"prefabs", "animators"})
            fs::copy(shipped / sub, fs::path(folder.path()) / sub, fs::copy_options::recursive);
        fs::copy(shipped / "layers.json", fs::path(folder.path()) / "layers.json");
        // An ofstream does not create folders; without this WriteScene would write nothing and
        // report no error.
        fs::create_directories(fs::path(folder.path()) / "scenes");
    }
    // `objects` is the comma-separated inside of the array, without its brackets. The file is
    // closed on return, ready to load, and a second call with the same name replaces it.
    void WriteScene(const std::string& name, const std::string& objects) const {
        std::ofstream(folder.path() + "/scenes/" + name + ".json") << R"({"objects": [)" << objects << "]}";
    }
    // Also registers the game's types, so build the engine from these options. They name the
    // scratch folder, which goes away with this object: it must outlive the engine.
    kh::Engine::Options options() const {
        kh::UseGameTypes();
        kh::Engine::Options o;
        o.dataFolder = folder.path();
        o.contentRoot = folder.path();
        return o;
    }
};

void BM_FamilyYardFrame(benchmark::State& state) {
    FamilyContent content;
    std::string objects;
    // One family per row, 2 apart in x and 3 apart in z: the last dog (f = 4, b = 4) stands at (8,
    // 0, 12), the 25th body.
    for (int f = 0; f < kFamilies; ++f)
        for (int b = 0; b < 5; ++b) {
            if (!objects.empty()) objects += ",";
            objects += R"({"prefab": ")" + std::string(kBodies[b]) + R"(", "transform": {"position": [)" +
                       std::to_string(b * 2) + ", 0, " + std::to_string(f * 3) + "]}}";
        }
    content.WriteScene("Yard", objects);
    kh::Engine engine(content.options());
    if (!engine.sceneManager().LoadSceneNow("Yard", kh::LoadMode::Single)) {
        state.SkipWithError("the yard did not load");
        return;
    }
    // The choice goes by object name, and the yard's entries set none, so it rests on the names
    // the prefabs give. Renaming an object there can change who walks.
    for (kh::Animator* animator : engine.FindObjectsOfType<kh::Animator>())
        if (animator->object().name != "Father" && animator->object().name != "Model") animator->SetFloat("Forward", 1);
    // 60 frames of 1/60 s are one second of game time, kept out of the timing.
    for (int i = 0; i < 60; ++i) engine.Frame(kDt);  // into the walk
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["bodies"] = kFamilies * 5;
    state.counters["primitives"] = static_cast<double>(engine.Service<kh::PrimitiveMeshRegistry>().meshes().size());
    // The average is over the timed frames only; the test avoids dividing by zero if none ran.
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

// Primitives one body draws (the father in his casual outfit): each is a draw call.
void BM_PrimitivesPerBody(benchmark::State& state) {
    FamilyContent content;
    const char* body = kBodies[state.range(0)];
    content.WriteScene("One", R"({"prefab": ")" + std::string(body) + R"("})");
    kh::Engine engine(content.options());
    if (!engine.sceneManager().LoadSceneNow("One", kh::LoadMode::Single)) {
        state.SkipWithError("the body did not load");
        return;
    }
    engine.Frame(kDt);
    // The timing means nothing here; the loop is needed only because the library expects one, and
    // the result is the counter below.
    for (auto _ : state) benchmark::DoNotOptimize(engine.Service<kh::PrimitiveMeshRegistry>().meshes().size());
    state.SetLabel(body);
    state.counters["primitives"] = static_cast<double>(engine.Service<kh::PrimitiveMeshRegistry>().meshes().size());
}

}  // namespace

BENCHMARK(BM_FamilyYardFrame)->Unit(benchmark::kMicrosecond);
// A single iteration is enough, since the count does not vary between iterations; the range gives
// one run per entry of kBodies.
BENCHMARK(BM_PrimitivesPerBody)->DenseRange(0, 4)->Iterations(1);
