// Time from the game's first frame to the first frame of level 0, headless, scene loads included:
// splash, main menu, level selection and the Home scene with its content, driven by the shipped
// input script (so the figure also counts the splash's and the menu's own waits in frames).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/core/SaveLoadData.h"

namespace {

constexpr float kDt = 1.0f / 60;

// An engine on the shipped content with the splash-to-level-1 input script, at the splash.
std::unique_ptr<kh::Engine> StartFlow(const std::string& dataFolder) {
    const std::string root(KINHOLD_SOURCE_DIR);
    kh::Engine::Options o;
    o.dataFolder = dataFolder;
    o.contentRoot = root + "/content";
    auto engine = std::make_unique<kh::Engine>(o);
    std::string error;
    kh::LoadInputScript(*engine, root + "/tests/scenarios/flow/splash_to_level1.json", error);
    engine->sceneManager().LoadSceneNow("Splash", kh::LoadMode::Single);
    return engine;
}

void BM_FirstFrameToLevelZero(benchmark::State& state) {
    kh::UseGameTypes();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<bench::ScratchFolder> data(std::in_place, "flow");
        state.ResumeTiming();
        {
            const auto engine = StartFlow(data->path());
            frames = 0;
            while (!engine->log().Contains("MorningAtHome Activity Start") && frames < 3600) {
                engine->Frame(kDt);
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

// What a frame left on disk: a change to the save file or the preferences store shows which
// frames saved or wrote a preference.
std::string Stamp(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "-";
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// The same flow, one pass per iteration, timing every frame on its own. Reports the slowest frame
// and labels the five slowest with their index, time, log lines and the files they changed.
void BM_WorstFrameToLevelZero(benchmark::State& state) {
    kh::UseGameTypes();
    struct Slow {
        double us;
        int frame;
        std::string did;
    };
    std::vector<Slow> slowest;
    for (auto _ : state) {
        std::optional<bench::ScratchFolder> data(std::in_place, "flow");
        const std::string watched[] = {data->path() + "/Kinhold.Data", data->path() + "/prefs.sqlite",
                                       data->path() + "/prefs.sqlite-wal"};
        const char* watchedNames[] = {"save", "prefs", "prefs-wal"};
        const auto owned = StartFlow(data->path());
        kh::Engine& engine = *owned;
        std::vector<Slow> frames;
        for (int frame = 0; frame < 3600 && !engine.log().Contains("MorningAtHome Activity Start"); ++frame) {
            std::string before[3];
            for (int i = 0; i < 3; ++i) before[i] = Stamp(watched[i]);
            const size_t linesBefore = engine.log().Lines().size();
            const auto start = std::chrono::steady_clock::now();
            engine.Frame(kDt);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            // A save's disk sync and rename run on the writer thread after the frame; a real frame
            // is 16 ms long, time enough for them, so wait for them here, untimed, to see which
            // frame saved.
            kh::SaveLoadData::Flush(engine);
            std::string did;
            for (int i = 0; i < 3; ++i)
                if (Stamp(watched[i]) != before[i]) did += std::string(did.empty() ? "" : ",") + watchedNames[i];
            const auto& lines = engine.log().Lines();
            for (size_t i = linesBefore; i < lines.size() && did.size() < 80; ++i)
                did += (did.empty() ? "" : ";") + lines[i].text.substr(0, 40);
            frames.push_back({us, frame, did});
        }
        std::sort(frames.begin(), frames.end(), [](const Slow& a, const Slow& b) { return a.us > b.us; });
        frames.resize(std::min<size_t>(frames.size(), 5));
        if (slowest.empty() || (!frames.empty() && frames[0].us > slowest[0].us)) slowest = frames;
    }
    std::string label;
    for (const Slow& s : slowest)
        label += "#" + std::to_string(s.frame) + " " + std::to_string(static_cast<int>(s.us)) + "us [" + s.did + "] ";
    state.counters["worst_frame_us"] = slowest.empty() ? 0 : slowest[0].us;
    state.counters["worst_frame"] = slowest.empty() ? -1 : slowest[0].frame;
    state.SetLabel(label);
}

}  // namespace

BENCHMARK(BM_FirstFrameToLevelZero)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WorstFrameToLevelZero)->Unit(benchmark::kMillisecond)->Iterations(5);
