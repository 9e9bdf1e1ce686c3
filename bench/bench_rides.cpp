// The park ride's frame on the shipped swing and HUD, at three moments: an indicator waiting (timer
// running, nothing pressed), effect bursts (a right-swipe burst every 31 frames, so up to four play at
// once), and play (a right answer by arrow key as soon as each indicator shows). Counts allocations a
// frame after a warm-up that has made the pooled copies; the ride's clock is held so it never ends.
#include <benchmark/benchmark.h>

#include <string>

#include "CountingAllocator.h"
#include "FrameAllocations.h"
#include "GeneratedScene.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/core/GameTypes.h"
#include "game/minigames/physical/ParkRideMoves.h"
#include "game/minigames/physical/ParticleHandler.h"
#include "game/minigames/physical/Swipe.h"

namespace {

constexpr float kDt = 1.0f / 60;

enum Moment { kWaiting = 0, kBursts = 1, kPlaying = 2 };

const char* const kScene = R"({"objects": [
  {"name": "DataManager", "components": [{"type": "DataManager"}]},
  {"id": "hub", "name": "GameManager", "components": [{"type": "GameManager", "fields": {
    "Player": "#father:Animator", "PlayerAvatar": "#father/model:Animator",
    "PlayerClothes": ["#father/casual", "#father/night", "#father/suited"]}}]},
  {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
  {"prefab": "HUD", "id": "hud"},
  {"prefab": "Father", "id": "father"},
  {"prefab": "Swing", "id": "swing", "transform": {"position": [0, 0, 6]}, "overrides": [
    {"component": "ParkRideMoves", "fields": {
      "RidePanel": "#hud/rideHud/ridePanel", "OkayBtn": "#hud/rideHud/okay:Button",
      "Indicators": ["#hud/rideHud/right", "#hud/rideHud/left", "#hud/rideHud/up", "#hud/rideHud/down"],
      "TimerObject": "#hud/rideHud/rideTimer"}}]}]})";

const kh::KeyCode kAnswerKeys[] = {kh::KeyCode::RightArrow, kh::KeyCode::LeftArrow, kh::KeyCode::UpArrow,
                                   kh::KeyCode::DownArrow};

void BM_RideFrame(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    kh::UseGameTypes();
    const bench::ScratchFolder data("rides");
    kh::Engine engine(bench::ShippedContentOptions(data.path()));
    kh::Input& input = engine.Service<kh::Input>();
    std::string error;
    if (!bench::AddGeneratedScene(engine, "Ride", "generated ride scene", kScene, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    kh::SceneObject* swingObject = engine.FindByPath("Swing");
    kh::ParkRideMoves* ride = swingObject ? swingObject->GetComponent<kh::ParkRideMoves>() : nullptr;
    kh::ParticleHandler* particles = kh::ParticleHandler::Instance(engine);
    if (!ride || !particles || !ride->GetSwipe.get()) {
        state.SkipWithError("the swing has no ParkRideMoves, Swipe or ParticleHandler");
        return;
    }
    kh::Swipe* swipe = ride->GetSwipe.get();
    ride->PlayerReadyForRide();
    ride->OkayBtn->Press();
    for (int i = 0; i < 370; ++i) engine.Frame(kDt);  // the countdown, to the first indicator

    long frame = 0;
    kh::KeyCode held = kh::KeyCode::None;
    auto step = [&] {
        ride->TimeForTaskDone = 5;  // held, so the ride never ends
        if (held != kh::KeyCode::None) {
            input.SetKey(held, false);
            held = kh::KeyCode::None;
        }
        if (moment == kBursts && frame % 31 == 0) particles->SwipeCorrect(ride->ParticlePos);
        if (moment == kPlaying && swipe->enabled()) {
            held = kAnswerKeys[ride->rand & 3];
            input.SetKey(held, true);
        }
        engine.Frame(kDt);
        ++frame;
    };
    for (int i = 0; i < 300; ++i) step();  // warm-up: pooled copies made, buffers grown
    const long correctBefore = ride->count;
    bench::MeasureFrames(state, [&] { step(); });
    state.counters["right_answers"] = static_cast<double>(ride->count - correctBefore);
    state.counters["effects_playing"] = particles->pool()->inUse();
    state.counters["pooled_copies"] = particles->pool()->inUse() + particles->pool()->resting();
}

}  // namespace

BENCHMARK(BM_RideFrame)
    ->ArgNames({"moment"})
    ->Arg(kWaiting)
    ->Arg(kBursts)
    ->Arg(kPlaying)
    ->Unit(benchmark::kMicrosecond);
