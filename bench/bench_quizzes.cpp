// The quiz panels: a frame with each panel open and waiting for the child (the missing-letter quiz with
// its letter flying, the picture quiz with its needle spinning, a typed quiz with its field focused), and
// the building of a question (clearing the buttons and cloning new ones). Counts allocations a frame; the
// waiting frame makes none, a question's build does (clones are new objects).
#include <benchmark/benchmark.h>

#include <string>

#include "CountingAllocator.h"
#include "FrameAllocations.h"
#include "GeneratedScene.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/core/GameTypes.h"
#include "game/minigames/learning/MissingLetters.h"
#include "game/minigames/learning/MultipleQuestions.h"

namespace {

constexpr float kDt = 1.0f / 60;
const char* const kPanels[] = {"MissingLettersQuiz", "PictureQuiz", "SpellingQuiz"};

void BM_QuizFrame(benchmark::State& state) {
    const std::string panel = kPanels[state.range(0)];
    kh::UseGameTypes();
    const bench::ScratchFolder data("quizzes");
    kh::Engine engine(bench::ShippedContentOptions(data.path()));
    engine.Service<kh::Input>().SetScreenSize(1280, 720);
    std::string error;
    if (!bench::AddGeneratedScene(engine, "Quiz", "generated quiz scene",
                                  R"({"objects": [{"prefab": ")" + panel + R"(", "active": true}]})", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine.Frame(kDt);
    if (auto* letters = kh::MissingLetters::Instance(engine)) {
        // The right letter on its way, for the whole run.
        const std::string right = std::to_string(letters->currentQue()->AnsIndex);
        engine.FindByPath(panel + "/Panel/Buttons/" + right)->GetComponent<kh::Button>()->Press();
        letters->StopAllRoutines();
    }
    if (auto* pictures = kh::MultipleQuestions::Instance(engine)) {
        pictures->StopAllRoutines();
        pictures->Nidle->SetEnabled(true);  // the needle spins on
    }
    if (kh::SceneObject* field = engine.FindByPath(panel + "/Panel/Answer")) {
        field->GetComponent<kh::InputField>()->ActivateInputField();
        field->GetComponent<kh::InputField>()->SetText("cat");
    }
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    bench::MeasureFrames(state, [&] { engine.Frame(kDt); });
}

void BM_QuizNewQuestion(benchmark::State& state) {
    kh::UseGameTypes();
    const bench::ScratchFolder data("quizzes");
    kh::Engine engine(bench::ShippedContentOptions(data.path()));
    std::string error;
    if (!bench::AddGeneratedScene(engine, "Quiz", "generated quiz scene",
                                  R"({"objects": [{"prefab": "PictureQuiz", "active": true}]})", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine.Frame(kDt);
    kh::MultipleQuestions* quiz = kh::MultipleQuestions::Instance(engine);
    auto& shown = kh::MultipleQuestions::Answered(engine).AnsweredQuestions;
    long builds = 0;
    const long allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        shown.clear();  // never run out of questions
        quiz->SetCurrentQuestion();
        quiz->StopAllRoutines();  // its needle's stop, which would pile up with no frames to run it
        ++builds;
    }
    state.counters["allocs_per_question"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                            static_cast<double>(builds);
    quiz->StopAllRoutines();
}

}  // namespace

BENCHMARK(BM_QuizFrame)->ArgName("panel")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuizNewQuestion)->Unit(benchmark::kMicrosecond);
