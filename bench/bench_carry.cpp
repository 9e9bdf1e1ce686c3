// The father carrying the two school bags by their handles: the frame cost and heap allocations of
// his hand IK and finger poses at work, against the same scene with the bags left on the floor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/world/PickUpStuff.h"

namespace {

constexpr float kDt = 1.0f / 60;

// Builds one scene entry as JSON text. The arguments are pasted in unescaped, and offsetX lands
// outside quotes, so it must read as a JSON number. With "boysBag", "Right" and "0.34", PosOffset
// becomes [0.34, -0.37, 0.04], RightHand points at "#boysBag/grab" and RightHandPoser at
// "#dad/rightArm/end:HandPoser".
std::string Bag(const char* id, const char* side, const char* offsetX) {
    const std::string s(side);
    // The two field names differ in spelling beyond the side, so they are chosen whole rather than
    // built from `side`; any side but "Right" takes the left one.
    const std::string poseField = s == "Right" ? "RightHandPoseTransfrom" : "LeftHandPoseTransForm";
    return std::string(R"({"prefab": "SchoolBag", "id": ")") + id + R"(", "name": ")" + id +
           R"(", "transform": {"position": [1, 0.17, 1]}, "overrides": [
             {"component": "PickUpStuff", "fields": {"PosOffset": [)" +
           offsetX + R"(, -0.37, 0.04]}},
             {"component": "StateIK", "fields": {")" +
           s + R"(Hand": "#)" + id + R"(/grab", ")" + s + R"(HandPoser": "#dad/)" +
           (s == "Right" ? "rightArm" : "leftArm") + R"(/end:HandPoser", ")" + poseField + R"(": "#)" + id +
           R"(/grip"}}]})";
}

// Arg 0: the bags stay on the floor; 1: he carries both.
void BM_CarryingBagsFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    // Declared before the engine, so it is destroyed after it and the folder outlasts everything
    // that reads from it.
    bench::ScratchFolder folder{"carry"};
    const fs::path shipped = fs::path(KINHOLD_SOURCE_DIR) / "content";
    for (const char* sub : {"prefabs", "animators"})
        fs::copy(shipped / sub, fs::path(folder.path()) / sub, fs::copy_options::recursive);
    fs::copy(shipped / "layers.json", fs::path(folder.path()) / "layers.json");
    fs::create_directories(fs::path(folder.path()) / "scenes");
    // The stream is a temporary, closed at the end of this statement, so the whole scene is on
    // disk before LoadSceneNow reads it. The id "dad" is what the "#dad" references in GameManager
    // and the bags name.
    std::ofstream(folder.path() + "/scenes/Carry.json")
        << R"({"objects": [
      {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"Player": "#dad:Animator"}}]},
      {"name": "Floor", "layer": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
      {"prefab": "Father", "id": "dad", "name": "Dad"},)"
        << Bag("boysBag", "Right", "0.34") << "," << Bag("girlsBag", "Left", "-0.34") << "]}";
    kh::UseGameTypes();
    kh::Engine::Options o;
    o.dataFolder = folder.path();
    o.contentRoot = folder.path();
    kh::Engine engine(o);
    if (!engine.sceneManager().LoadSceneNow("Carry", kh::LoadMode::Single)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    engine.Frame(kDt);
    // Picked up before the warm-up, so both cases run the same number of frames and the timed loop
    // starts with the bags already in hand.
    if (state.range(0))
        for (kh::PickUpStuff* bag : engine.FindObjectsOfType<kh::PickUpStuff>()) bag->PickAndDrop(true);
    for (int i = 0; i < 60; ++i) engine.Frame(kDt);  // past the first solves, which pair the fingers
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Read right around the frame, to keep the benchmark library's own allocations out of the
        // sum.
        const long before = bench::AllocationCount();
        engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.SetLabel(state.range(0) ? "carrying" : "bags on the floor");
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

}  // namespace

BENCHMARK(BM_CarryingBagsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
