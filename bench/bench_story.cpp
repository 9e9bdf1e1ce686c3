// Frame cost of level 0 on the Home scene headless, as on a phone, and heap allocations per frame
// (counted by replacing the global allocator in this program): while the opening cutscene plays,
// while the father walks with a finger turning the orbit camera, and while a dialogue line types.
#include <benchmark/benchmark.h>

#include <string>

#include "CountingAllocator.h"
#include "HomeLevel.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameTypes.h"
#include "game/world/DialogueManager.h"
#include "game/world/DialogueTrigger.h"
#include "game/world/TimelineManager.h"

namespace {

constexpr float kDt = 1.0f / 60;

// Level 0 skipped to play, then a little walking.
struct Home : bench::HomeLevel {
    Home() : HomeLevel("story") {}

    // Returns what went wrong, or null.
    const char* StartWalking() {
        if (const char* error = SkipToPlay()) return error;
        Walk(120);
        return nullptr;
    }
};

double PerFrame(long total, int64_t frames) {
    return frames ? static_cast<double>(total) / static_cast<double>(frames) : 0;
}

// Frames 0.5 s to 5.5 s of the opening cutscene.
void BM_HomeCutsceneFrame(benchmark::State& state) {
    Home home;
    if (!home.PlayCutsceneTo(0.5)) {
        state.SkipWithError("the opening cutscene does not play");
        return;
    }
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = bench::AllocationCount();
        home.engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    kh::PlayableDirector* d = home.Cutscene();
    if (!d || d->state() != kh::PlayState::Playing || d->time() > 5.5 + 1e-3) {
        state.SkipWithError("the frames measured were not all inside the cutscene");
        return;
    }
    state.counters["allocs_per_frame"] = PerFrame(allocations, frames);
}

// The father walking under the orbit camera while a finger drags on the right of the screen.
void BM_HomeWalkFrame(benchmark::State& state) {
    Home home;
    if (const char* error = home.StartWalking()) {
        state.SkipWithError(error);
        return;
    }
    long allocations = 0;
    int64_t frames = 0;
    double walked = 0;
    kh::Vec3 last = home.FatherPosition();
    for (auto _ : state) {
        home.Drive();
        const long before = bench::AllocationCount();
        home.engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
        const kh::Vec3 now = home.FatherPosition();
        walked += glm::length(now - last);
        last = now;
    }
    state.counters["allocs_per_frame"] = PerFrame(allocations, frames);
    // Shows that he really walked rather than stood at a wall.
    state.counters["walk_m_per_s"] = frames ? walked / (static_cast<double>(frames) * kDt) : 0;
}

// A dialogue line typing, one character a frame; the first line starts over when it is out.
void BM_HomeDialogueTypingFrame(benchmark::State& state) {
    Home home;
    if (const char* error = home.StartWalking()) {
        state.SkipWithError(error);
        return;
    }
    auto* trigger = home.Find<kh::DialogueTrigger>("Activities/MorningAtHome/TalkWithMom");
    kh::DialogueManager* manager = kh::DialogueManager::Instance(home.engine);
    if (!trigger || !manager || trigger->dialogues.dialogue.empty()) {
        state.SkipWithError(
            "no DialogueTrigger with lines at Activities/MorningAtHome/TalkWithMom, or no DialogueManager");
        return;
    }
    kh::Text* label = manager->dialogueText.get();
    if (!label) {
        state.SkipWithError("the DialogueManager has no dialogueText");
        return;
    }
    const kh::Dialogue line = trigger->dialogues.dialogue.front();
    trigger->TriggerDialogue();
    if (!manager->isDialoging) {
        state.SkipWithError("the dialogue did not open");
        return;
    }
    long allocations = 0, startAllocations = 0;
    int64_t frames = 0, restarts = 0;
    for (auto _ : state) {
        // Typed, and its routine has ended: the same line again.
        if (manager->RunningRoutines() == 0) {
            state.PauseTiming();
            if (label->text != line.sentences) {
                state.SkipWithError("the line ended without being typed out");
                break;
            }
            manager->AllDialogues.push_front(line);
            const long before = bench::AllocationCount();
            manager->DisplayNextSentence();
            startAllocations += bench::AllocationCount() - before;
            ++restarts;
            state.ResumeTiming();
        }
        home.Drive();
        const long before = bench::AllocationCount();
        home.engine.Frame(kDt);
        allocations += bench::AllocationCount() - before;
        ++frames;
    }
    if (!manager->isDialoging) {
        state.SkipWithError("the dialogue closed while measuring");
        return;
    }
    state.counters["allocs_per_frame"] = PerFrame(allocations, frames);
    state.counters["frames_per_line"] = PerFrame(frames, restarts + 1);
    // Outside the frames measured: what starting a line costs.
    state.counters["allocs_per_line_start"] =
        restarts ? static_cast<double>(startAllocations) / static_cast<double>(restarts) : 0;
}

}  // namespace

BENCHMARK(BM_HomeCutsceneFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HomeWalkFrame)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HomeDialogueTypingFrame)->Unit(benchmark::kMicrosecond);
