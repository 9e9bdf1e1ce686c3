// The whole story headless, as tests/full_story_cli_test.sh plays it: the splash to the last day,
// every day's script chained after the one before. Reports the frames and game time it takes, and
// the cost of a frame on average and at worst.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"

namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;
constexpr int kMostFrames = 60 * 60 * 30;  // half an hour of game time: the story takes about 11 minutes

// The day scripts in order, then the one that quits.
std::vector<std::string> StoryScripts() {
    const fs::path folder = fs::path(KINHOLD_SOURCE_DIR) / "tests/scenarios/fullstory";
    std::vector<std::string> days;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) && name[2] == '-')
            days.push_back(entry.path().string());
    }
    std::sort(days.begin(), days.end());
    days.push_back((folder / "end.json").string());
    return days;
}

void BM_WholeStory(benchmark::State& state) {
    kh::UseGameTypes();
    const std::vector<std::string> scripts = StoryScripts();
    int frames = 0;
    double worstUs = 0, totalUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<bench::ScratchFolder> data(std::in_place, "full-story");
        state.ResumeTiming();
        {
            kh::Engine::Options o;
            o.dataFolder = data->path();
            o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
            o.seed = 3;
            kh::Engine engine(o);
            engine.log().SetCapture(false);
            std::string error;
            if (!kh::LoadInputScripts(engine, scripts, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            engine.sceneManager().LoadSceneNow("Splash", kh::LoadMode::Single);
            frames = 0;
            worstUs = totalUs = 0;
            while (!engine.quitRequested() && frames < kMostFrames) {
                const auto start = std::chrono::steady_clock::now();
                engine.Frame(kDt);
                const double us =
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
                worstUs = std::max(worstUs, us);
                totalUs += us;
                ++frames;
            }
        }
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["game_minutes"] = frames * kDt / 60;
    state.counters["mean_frame_us"] = frames ? totalUs / frames : 0;
    state.counters["worst_frame_us"] = worstUs;
}

}  // namespace

BENCHMARK(BM_WholeStory)->Unit(benchmark::kMillisecond)->Iterations(3);
