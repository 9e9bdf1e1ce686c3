// Frame cost of the City headless, as on a phone, with its six town cars driving the ring, and heap
// allocations per steady-state frame (counted by replacing the global allocator in this program):
// on a clear road, and with the player's car standing across the outer lane so a queue forms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FrameAllocations.h"
#include "PhoneGame.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameTypes.h"
#include "game/world/LaneFollower.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct City {
    bench::ScratchFolder data{"city"};
    kh::Engine engine;
    std::vector<kh::LaneFollower*> traffic;

    explicit City(bool blockTheRing) : engine(bench::PhoneGameOptions(data.path())) {
        engine.sceneManager().LoadSceneNow("Splash", kh::LoadMode::Single);
        engine.sceneManager().LoadSceneNow("City", kh::LoadMode::Single);
        for (int f = 0; f < 120 && !engine.FindByPath("CityContent"); ++f) engine.Frame(kDt);
        for (kh::LaneFollower* car : engine.FindObjectsOfType<kh::LaneFollower>())
            if (car->enabled()) traffic.push_back(car);
        if (blockTheRing) {
            // Across the outer lane of the ring's south side, where the first car is headed.
            kh::SceneObject* player = engine.FindByPath("Car");
            player->transform().SetPosition({-20, 0.3f, -42.5f});
            if (auto* body = player->GetComponent<kh::Rigidbody>()) body->MovePosition({-20, 0.3f, -42.5f});
        }
        for (int i = 0; i < 900; ++i) engine.Frame(kDt);  // settled, queued up: the steady state
    }

    double Moving() const {
        int n = 0;
        for (const kh::LaneFollower* car : traffic) n += car->currentSpeed() > 0.1f ? 1 : 0;
        return n;
    }
};

void BM_CityFrame(benchmark::State& state) {
    City city(state.range(0) != 0);
    bench::MeasureFrames(state, [&] { city.engine.Frame(kDt); });
    state.counters["town_cars"] = static_cast<double>(city.traffic.size());
    state.counters["moving"] = city.Moving();  // shows the queue really formed behind the player's car
}

}  // namespace

// 0: the ring clear; 1: the player's car blocking the outer lane.
BENCHMARK(BM_CityFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("blocked")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
