// UI layout and character animation cost per frame, on generated scenes.
//
// Layout: a canvas with `items` UI items (a rectangle, an image and a label each) in columns of ten,
// the columns `nesting` levels deep in vertical layout groups. A frame is the engine's frame (the
// layout groups place their children in the late phase) and then what the UI pass reads to draw:
// every item's draw rectangle, label rectangle and alpha. "moving" shifts the outer column every
// frame, so every placement under it changes.
//
// Humanoids: `count` instances of the Father prefab (animator, look-at and grounder IK, procedural
// pose) walking in circles on a floor, on the shipped content; the figure per humanoid is the frame
// over count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FrameAllocations.h"
#include "GeneratedScene.h"
#include "ScratchFolder.h"
#include "ShippedContent.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UI.h"
#include "game/core/GameTypes.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kColumnSize = 10;

kh::Engine::Options BenchOptions(const std::string& data) { return bench::ShippedContentOptions(data); }

struct UIScene {
    std::vector<const kh::Image*> images;
    std::vector<const kh::Text*> labels;
    std::vector<const kh::UIRect*> labelRects;
    kh::UIRect* outer = nullptr;  // the outermost column
};

kh::UIRect* Column(kh::Engine& engine, kh::SceneObject* parent, const std::string& name) {
    kh::SceneObject* o = engine.CreateObject(name, parent);
    kh::UIRect* rect = o->AddComponent<kh::UIRect>();
    rect->sizeDelta = {120, 20.0f * kColumnSize};
    kh::VerticalLayoutGroup* group = o->AddComponent<kh::VerticalLayoutGroup>();
    group->spacing = 2;
    group->padding = {4, 4, 4, 4};
    return rect;
}

UIScene BuildUI(kh::Engine& engine, int items, int nesting) {
    UIScene scene;
    kh::SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<kh::Canvas>();
    kh::SceneObject* parent = canvas;
    for (int level = 1; level < nesting; ++level) {
        kh::UIRect* wrapper = Column(engine, parent, "Level" + std::to_string(level));
        if (!scene.outer) scene.outer = wrapper;
        parent = &wrapper->object();
    }
    for (int column = 0; column * kColumnSize < items; ++column) {
        kh::UIRect* leaf = Column(engine, parent, "Column" + std::to_string(column));
        if (!scene.outer) scene.outer = leaf;
        for (int i = 0; i < kColumnSize && column * kColumnSize + i < items; ++i) {
            kh::SceneObject* item = engine.CreateObject("Item" + std::to_string(i), &leaf->object());
            kh::UIRect* rect = item->AddComponent<kh::UIRect>();
            rect->sizeDelta = {100, 18};
            scene.images.push_back(item->AddComponent<kh::Image>());
            kh::SceneObject* label = engine.CreateObject("Label", item);
            kh::UIRect* labelRect = label->AddComponent<kh::UIRect>();
            labelRect->anchorMin = {0, 0};
            labelRect->anchorMax = {1, 1};
            labelRect->sizeDelta = {-8, 0};
            kh::Text* text = label->AddComponent<kh::Text>();
            text->text = "Item";
            scene.labels.push_back(text);
            scene.labelRects.push_back(labelRect);
        }
    }
    return scene;
}

// What the UI pass reads of each item to draw it.
float ReadLikeDraw(const UIScene& scene) {
    float sum = 0;
    for (const kh::Image* image : scene.images) {
        const kh::Box2 r = image->DrawScreenRect();
        sum += r.min.x + r.max.y + image->EffectiveAlpha();
    }
    for (size_t i = 0; i < scene.labels.size(); ++i) {
        const kh::Box2 r = scene.labelRects[i]->ScreenRect();
        sum += r.min.y + r.max.x + scene.labels[i]->EffectiveAlpha();
    }
    return sum;
}

void BM_UILayoutFrame(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const int nesting = static_cast<int>(state.range(1));
    const bool moving = state.range(2) != 0;
    kh::UseGameTypes();
    const bench::ScratchFolder data("ui");
    kh::Engine engine(BenchOptions(data.path()));
    engine.CreateScene("UI");
    engine.Service<kh::Input>().SetScreenSize(1280, 720);
    const UIScene scene = BuildUI(engine, items, nesting);
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);  // starts, first layouts
    long frames = 0;
    const long allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        if (moving) scene.outer->anchoredPosition.x = static_cast<float>(frames % 7);
        engine.Frame(kDt);
        benchmark::DoNotOptimize(ReadLikeDraw(scene));
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                         static_cast<double>(frames);
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(items) * static_cast<double>(frames),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::string HumanoidScene(int count) {
    std::string objects = R"({"name": "Floor", "layer": "Ground", "transform": {"position": [0, -0.5, 0]},)"
                          R"( "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]})";
    for (int i = 0; i < count; ++i)
        objects += R"(, {"prefab": "Father", "name": "Father)" + std::to_string(i) +
                   R"(", "transform": {"position": [)" + std::to_string((i % 10) * 3 - 15) + ", 0, " +
                   std::to_string((i / 10) * 3) + "]}}";
    return R"({"objects": [)" + objects + "]}";
}

void BM_HumanoidFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    kh::UseGameTypes();
    const bench::ScratchFolder data("humanoids");
    kh::Engine engine(BenchOptions(data.path()));
    std::string error;
    if (!bench::AddGeneratedScene(engine, "Humanoids", "generated humanoid scene", HumanoidScene(count), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Everyone walks in circles: the stick held forward and right, so the walk pose, root motion,
    // ground rays and IK all run.
    kh::Input& input = engine.Service<kh::Input>();
    input.SetKey(kh::KeyCode::W, true);
    input.SetKey(kh::KeyCode::D, true);
    for (int i = 0; i < 60; ++i) engine.Frame(kDt);
    const kh::SceneObject* leg = engine.FindByPath("Father0/Model/Hips/LeftLeg");
    const kh::Quat legBefore = leg ? leg->transform().localRotation() : kh::Quat();
    for (const auto& line : engine.log().Lines())
        if (line.level >= kh::LogLevel::Warning) std::fprintf(stderr, "%s\n", line.text.c_str());
    const size_t errorsBefore = engine.log().Lines().size();
    const int64_t frames = bench::MeasureFrames(state, [&] { engine.Frame(kDt); });
    state.counters["per_humanoid"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(frames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["leg_moved"] = leg && leg->transform().localRotation() != legBefore ? 1 : 0;
    state.counters["log_lines"] = static_cast<double>(engine.log().Lines().size() - errorsBefore);
}

}  // namespace

BENCHMARK(BM_UILayoutFrame)
    ->ArgNames({"items", "nesting", "moving"})
    ->ArgsProduct({{10, 100, 1000}, {1, 3, 5}, {0}})
    ->Args({1000, 5, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HumanoidFrame)->ArgName("humanoids")->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
