// Frame cost of the Home level headless while the father walks in a circle, with the family asleep
// or idle (0 followers) and with mum, both children and the dog following him (4), and heap
// allocations per steady-state frame (counted by replacing the global allocator in this program).
#include <benchmark/benchmark.h>

#include <string>

#include "CircleWalk.h"
#include "CountingAllocator.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/anim/Animator.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/core/GameTypes.h"
#include "game/world/AIController.h"
#include "game/world/NPCHandler.h"
#include "game/world/TimelineManager.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Home {
    bench::ScratchFolder data{"followers"};
    kh::Engine engine;
    kh::Input& input;
    bench::CircleWalk walk;  // the stick forward and a swiping finger: a small circle

    Home()
        : engine([this] {
              kh::UseGameTypes();
              kh::Engine::Options o = bench::ShippedContentOptions(data.path());
              o.mobile = true;
              return o;
          }()),
          input(engine.Service<kh::Input>()) {
        engine.sceneManager().LoadSceneNow("Home", kh::LoadMode::Single);
    }

    template <class T>
    T* Find(const char* path) const {
        kh::SceneObject* o = engine.FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    void Drive() { walk.Step(input); }

    // Gets the family up as the second day does: children beside the sofa, everyone following.
    const char* WakeFamily() {
        kh::NPCHandler* family = Find<kh::NPCHandler>("Family");
        if (!family) return "no NPCHandler at Family";
        family->SetBoyPosition(kh::Ref<kh::SceneObject>(engine.FindByPath("Family/BoyMorning")));
        family->SetGirlPosition(kh::Ref<kh::SceneObject>(engine.FindByPath("Family/GirlMorning")));
        for (const char* path : {"KidsInBed/BoyInBed/SleepingBoy", "KidsInBed/GirlInBed/SleepingGirl", "Mom", "Dog"}) {
            kh::SceneObject* o = engine.FindByPath(path);
            kh::AIController* ai = o ? o->GetComponent<kh::AIController>() : nullptr;
            kh::Animator* legs = o ? o->GetComponent<kh::Animator>() : nullptr;
            if (!ai || !legs) return "a family member has no AIController or Animator";
            legs->SetEnabled(true);
            ai->SetEnabled(true);
        }
        return nullptr;
    }

    const char* StartWalking(bool followers) {
        for (int i = 0; i < 60; ++i) engine.Frame(kDt);
        kh::Button* skip = Find<kh::Button>("HUD/SkipCutscene");
        if (!skip) return "no Button at HUD/SkipCutscene";
        skip->Press();
        for (int i = 0; i < 180; ++i) engine.Frame(kDt);
        kh::Button* ok = Find<kh::Button>("HUD/Alert/Ok");
        if (!ok) return "no Button at HUD/Alert/Ok";
        ok->Press();
        if (followers)
            if (const char* error = WakeFamily()) return error;
        // Long enough for the followers to catch up and for the one-off moments of the first seconds
        // (the controls hint finishing) to pass.
        for (int i = 0; i < 900; ++i) {
            Drive();
            engine.Frame(kDt);
        }
        return nullptr;
    }
};

// Argument: 0 with the family standing still, 4 with all four following.
void BM_HomeFollowersFrame(benchmark::State& state) {
    Home home;
    if (const char* error = home.StartWalking(state.range(0) == 4)) {
        state.SkipWithError(error);
        return;
    }
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        home.Drive();
        const long before = bench::AllocationCount();
        home.engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_HomeFollowersFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
