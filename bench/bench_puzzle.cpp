// The matching puzzle's cost per frame on its fixture screen: the screen showing with nothing held,
// and a piece dragged to and fro across the board (a drag step, its hover enters and exits and the
// glows, every frame). The log keeps no lines. Counts allocations a frame; the steady frame makes none.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CountingAllocator.h"
#include "GeneratedScene.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UIEventSystem.h"
#include "game/core/GameTypes.h"
#include "game/minigames/learning/PuzzleManager.h"

namespace {

constexpr float kDt = 1.0f / 60;

void BM_PuzzleFrame(benchmark::State& state) {
    const bool dragging = state.range(0) != 0;
    kh::UseGameTypes();
    const bench::ScratchFolder data("puzzle");
    kh::Engine engine(bench::ShippedContentOptions(data.path()));
    engine.log().SetCapture(false);
    std::ifstream in(std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/puzzle/PuzzleTest.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!bench::AddGeneratedScene(engine, "PuzzleTest", "puzzle fixture", text, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    kh::PuzzleManager* manager = kh::PuzzleManager::Instance(engine);
    if (!manager) {
        state.SkipWithError("the fixture has no puzzle");
        return;
    }
    manager->StartPuzzle();
    for (int i = 0; i < 10; ++i) engine.Frame(kDt);
    kh::UIEventSystem& ui = engine.Service<kh::UIEventSystem>();
    // Piece 2 from its tray place, to and fro over zones 0..2 and back; it is never let go.
    const kh::Vec2 tray{1030, 520};
    if (dragging) {
        ui.OnPointerDown(0, tray);
        ui.OnPointerMove(0, {900, 500});
        ui.OnPointerMove(0, {670, 490});
    }
    long frames = 0;
    const long allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        if (dragging) {
            const float t = static_cast<float>(frames % 120) / 60.0f;  // 0..2
            const float x = 350.0f + 320.0f * (t < 1 ? t : 2 - t);
            ui.OnPointerMove(0, {x, 490});
        }
        engine.Frame(kDt);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                         static_cast<double>(frames);
    state.counters["dragging"] = manager->Draging ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_PuzzleFrame)->ArgNames({"dragging"})->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
