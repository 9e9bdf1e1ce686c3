// Frame cost of the city errands day headless, as on a phone: the family car at the wheel, driven in
// a slow circle round the crossing of the high street and the main street, with the town's traffic
// on the ring, the balloon, the pigeons and the turning signs; and heap allocations per
// steady-state frame (counted by replacing the global allocator in this program). Measured once the
// opening ribbon has faded, so the frame is the one the player drives in between two stops.
#include <benchmark/benchmark.h>

#include <string>

#include "CityDay.h"
#include "CountingAllocator.h"
#include "FrameAllocations.h"
#include "PhoneGame.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct ErrandsDay {
    bench::ScratchFolder data{"city-errands"};
    kh::Engine engine;
    kh::Input& input;
    kh::SceneObject* car = nullptr;
    const char* problem = nullptr;

    ErrandsDay() : engine(bench::PhoneGameOptions(data.path())), input(engine.Service<kh::Input>()) {
        // Days 0 and 1 played: the City starts the errands day.
        problem = bench::StartCityDay(engine, 2, "CityErrands", kDt, "the errands day did not start");
        if (problem) return;
        car = engine.FindByPath("Car");
        if (!car || !car->activeInHierarchy()) {
            problem = "the father is not at the wheel";
            return;
        }
        // To the crossing, at rest, then round it, with the opening alert closed.
        car->transform().SetPosition({0, 0.3f, 14.5f});
        if (auto* body = car->GetComponent<kh::Rigidbody>()) body->MovePosition({0, 0.3f, 14.5f});
        for (int i = 0; i < 60; ++i) engine.Frame(kDt);
        if (kh::SceneObject* ok = engine.FindByPath("HUD/Alert/Ok"))
            if (auto* button = ok->GetComponent<kh::Button>()) button->Press();
        // The guide marker's run from here to the first stop (60 m) rebuilds the ribbon every frame, as it
        // must; the frame measured is the one after it.
        for (int i = 0; i < 1500; ++i) Drive();
    }

    void Drive() {
        // About 3 m/s: a turning circle that fits in the crossing.
        input.SetVirtualAxis("Vertical", Speed() < 3 ? 0.5f : 0, kh::InputSource::Script);
        input.SetVirtualAxis("Horizontal", 1, kh::InputSource::Script);
        engine.Frame(kDt);
    }

    float Speed() const {
        auto* body = car ? car->GetComponent<kh::Rigidbody>() : nullptr;
        return body ? glm::length(body->velocity()) : 0;
    }
};

void BM_CityErrandsFrame(benchmark::State& state) {
    ErrandsDay day;
    if (day.problem) {
        state.SkipWithError(day.problem);
        return;
    }
    bench::MeasureFrames(state, [&] { day.Drive(); });
    state.counters["car_speed"] = day.Speed();  // shows the car really was driving
    const kh::Vec3 p = day.car->transform().position();
    state.counters["car_from_crossing"] = glm::length(kh::Vec2(p.x, p.z - 10));  // still circling there
}

}  // namespace

BENCHMARK(BM_CityErrandsFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
