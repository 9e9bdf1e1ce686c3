// A tap chore's cost per frame on its fixture scene (the bathroom corner with the shipped HUD and father):
// standing before the chore, the chore held still between taps, and the bar sliding toward a far target.
// The log keeps no lines, as in a long game run. Counts allocations a frame; the steady frame makes none.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CountingAllocator.h"
#include "FrameAllocations.h"
#include "GeneratedScene.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Slider.h"
#include "game/activities/UIManager.h"
#include "game/core/GameTypes.h"
#include "game/minigames/physical/AnimationTap.h"

namespace {

constexpr float kDt = 1.0f / 60;

enum Moment { kStanding = 0, kHeld = 1, kSliding = 2 };

void BM_TapChoreFrame(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    kh::UseGameTypes();
    const bench::ScratchFolder data("tap");
    kh::Engine engine(bench::ShippedContentOptions(data.path()));
    engine.log().SetCapture(false);
    std::ifstream in(std::string(KINHOLD_SOURCE_DIR) + "/tests/scenarios/tap/TapChore.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!bench::AddGeneratedScene(engine, "TapChore", "tap chore fixture", text, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    kh::SceneObject* choreObject = engine.FindByPath("BrushTeeth");
    kh::AnimationTap* chore = choreObject ? choreObject->GetComponent<kh::AnimationTap>() : nullptr;
    kh::UIManager* hud = kh::UIManager::Instance(engine);
    if (!chore || !hud || !hud->ProgressSlider) {
        state.SkipWithError("the fixture has no chore or HUD bar");
        return;
    }
    if (moment != kStanding) {
        chore->StartTask();
        engine.Frame(kDt);
        if (moment == kSliding) {
            // A bar too long to fill in any run: it slides every frame and never ends the chore.
            hud->ProgressSlider->maxValue = 1e9f;
            chore->ProgressValue = 1e9f;
            chore->Tap();
        }
    }
    // Past the camera blend, the fades and the focus's own timer (5.1 s), into the chore's steady rhythm.
    for (int i = 0; i < 400; ++i) engine.Frame(kDt);
    const float barBefore = hud->ProgressSlider->value;
    bench::MeasureFrames(state, [&] { engine.Frame(kDt); });
    state.counters["running"] = chore->running() ? 1 : 0;
    state.counters["bar_moved"] = hud->ProgressSlider->value > barBefore ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_TapChoreFrame)->ArgNames({"moment"})->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
