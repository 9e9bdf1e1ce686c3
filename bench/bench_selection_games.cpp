// Frame cost of the learning panels headless: the true/false quiz waiting for an answer with its
// prompt watcher, and the fruit game after its last right tap, when the fruit keeps closing in on the
// bowl every frame; and heap allocations per steady-state frame (counted by replacing the global
// allocator in this program).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FrameAllocations.h"
#include "PhoneGame.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameTypes.h"
#include "game/minigames/learning/QuestionManager.h"
#include "game/minigames/learning/SelectThing.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct Panels {
    bench::ScratchFolder data{"selection-games"};
    kh::Engine engine;
    kh::SelectThing* fruit = nullptr;
    const char* problem = nullptr;

    Panels() : engine(bench::PhoneGameOptions(data.path())) {
        kh::SceneDocument doc;
        doc.path = "bench";
        doc.text = R"({"objects": [{"prefab": "TrueFalseQuiz", "active": true},
                                   {"prefab": "SelectionGameFruit", "active": true}]})";
        std::string error;
        std::vector<kh::SceneObject*> roots;
        if (!kh::ParseSceneText(doc, error) || !kh::BuildSceneObjects(engine, doc, roots, error)) {
            problem = "the panels did not build";
            return;
        }
        engine.ActivateStagedRoots(*engine.CreateScene("Bench"), roots);
        engine.Frame(kDt);
        fruit = engine.FindByPath("SelectionGameFruit")->GetComponent<kh::SelectThing>();
        // Straight to the last question, answered: the flight then runs for good.
        fruit->current = static_cast<int>(fruit->Questions.size()) - 1;
        fruit->ButtonInput(fruit->Questions.back());
        for (int i = 0; i < 120; ++i) engine.Frame(kDt);  // the statement is typed out by now
        if (!fruit->ObjectMove) problem = "the fruit is not flying";
    }
};

void BM_LearningPanelsFrame(benchmark::State& state) {
    Panels p;
    if (p.problem) {
        state.SkipWithError(p.problem);
        return;
    }
    bench::MeasureFrames(state, [&] { p.engine.Frame(kDt); });
}

}  // namespace

BENCHMARK(BM_LearningPanelsFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
