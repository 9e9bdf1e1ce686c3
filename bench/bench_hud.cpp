// The shipped HUD's cost per frame, at three moments: standing (nothing shown but the corners), walking
// with the first walk's controls hint up, and a cutscene with the HUD hidden. Each at a 1280x720 screen
// and at a portrait window's letterboxed band. A frame is the engine's frame and what the UI pass reads of
// every active rect and graphic to draw them. Counts allocations a frame; the steady frame makes none.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "GeneratedScene.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenViewport.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"
#include "game/activities/UIManager.h"
#include "game/core/ControlsHint.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;

// Every rect and graphic under `o`, as the UI pass walks them to draw.
void Collect(const kh::SceneObject& o, std::vector<const kh::UIRect*>& rects,
             std::vector<const kh::Graphic*>& graphics) {
    if (const kh::UIRect* r = o.GetComponent<kh::UIRect>()) rects.push_back(r);
    if (const kh::Graphic* g = o.GetComponent<kh::Graphic>()) graphics.push_back(g);
    for (const kh::SceneObject* child : o.children()) Collect(*child, rects, graphics);
}

enum Moment { kStanding = 0, kWalkingWithHint = 1, kCutscene = 2 };

void BM_HudFrame(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    const bool portrait = state.range(1) != 0;
    kh::UseGameTypes();
    const bench::ScratchFolder data("hud");
    kh::Engine engine(bench::ShippedContentOptions(data.path()));
    const kh::ScreenViewport screen = portrait ? kh::ScreenViewport::ForWindow(720, 1280)
                                               : kh::ScreenViewport::ForWindow(1280, 720);
    kh::Input& input = engine.Service<kh::Input>();
    input.SetScreenSize(screen.width, screen.height);
    std::string error;
    if (!bench::AddGeneratedScene(engine, "Hud", "generated HUD scene",
                                  R"({"objects": [{"name": "DataManager", "components": [{"type": "DataManager"}]},
                                                  {"prefab": "HUD", "id": "hud"}]})",
                                  error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    kh::UIManager* hud = kh::UIManager::Instance(engine);
    kh::SceneObject* hintObject = engine.FindByPath("HUD/ControlsHint");
    kh::ControlsHint* hint = hintObject ? hintObject->GetComponent<kh::ControlsHint>() : nullptr;
    if (!hud || !hint) {
        state.SkipWithError("the HUD has no UIManager or ControlsHint");
        return;
    }
    if (moment == kWalkingWithHint) {
        hint->WalkSecondsToGo = 1e9f;  // up for the whole run
        input.SetKey(kh::KeyCode::W, true);
    } else if (moment == kCutscene) {
        hud->Focus(true);
        hud->CutscenePlaying(true);
    }
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    const kh::SceneObject* panel = engine.FindByPath("HUD/ControlsHint/Panel");
    std::vector<const kh::UIRect*> rects;
    std::vector<const kh::Graphic*> graphics;
    Collect(*engine.FindByPath("HUD"), rects, graphics);
    long frames = 0;
    const long allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        engine.Frame(kDt);
        // What drawing reads: the placement of what is on screen and how see-through it is.
        float sum = 0;
        for (const kh::UIRect* r : rects)
            if (r->object().activeInHierarchy()) sum += r->ScreenRect().max.x;
        for (const kh::Graphic* g : graphics)
            if (g->object().activeInHierarchy()) sum += g->EffectiveAlpha();
        benchmark::DoNotOptimize(sum);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                         static_cast<double>(frames);
    state.counters["hint_up"] = panel && panel->activeInHierarchy() ? 1 : 0;
    state.counters["hud_hidden"] = hud->cutscenePlaying() ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_HudFrame)
    ->ArgNames({"moment", "portrait"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
