// Time from the game's first frame to the first frame of level 0, headless, scene loads included:
// splash, main menu, level selection and the Home scene with its content, driven by the shipped
// input script (so the figure also counts the splash's and the menu's own waits in frames).
#include <benchmark/benchmark.h>

#include <optional>

#include "ScratchFolder.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;

void BM_FirstFrameToLevelZero(benchmark::State& state) {
    kh::UseGameTypes();
    const std::string root(KINHOLD_SOURCE_DIR);
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<bench::ScratchFolder> data(std::in_place, "flow");
        state.ResumeTiming();
        {
            kh::Engine::Options o;
            o.dataFolder = data->path();
            o.contentRoot = root + "/content";
            kh::Engine engine(o);
            std::string error;
            kh::LoadInputScript(engine, root + "/tests/scenarios/flow/splash_to_level1.json", error);
            engine.sceneManager().LoadSceneNow("Splash", kh::LoadMode::Single);
            frames = 0;
            while (!engine.log().Contains("MorningAtHome Activity Start") && frames < 3600) {
                engine.Frame(kDt);
                ++frames;
            }
        }
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["game_seconds"] = frames * kDt;
}

}  // namespace

BENCHMARK(BM_FirstFrameToLevelZero)->Unit(benchmark::kMillisecond)->Iterations(5);
