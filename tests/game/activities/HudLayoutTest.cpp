// The HUD and level selection at the window shapes players have: what can be on screen together
// never overlaps, nothing is cut off at the screen's edges (a portrait window letterboxed), and the
// touch controls stay thumb-sized, held either way up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ScreenViewport.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/ThumbSize.h"
#include "engine/ui/UIRect.h"
#include "game/world/PanelSlide.h"
#include "support/StoryWorld.h"

namespace kh {
namespace {

using story::StoryScene;
using story::StoryWorld;

struct Shape {
    const char* name;
    int w, h;
};
const Shape kShapes[] = {
    {"1280x720", 1280, 720},
    {"1920x1080", 1920, 1080},
    {"1024x768 (4:3)", 1024, 768},
    {"2400x1080 (phone)", 2400, 1080},
    {"720x1280 (portrait)", 720, 1280},
    // Phones by their CSS pixels, as the page sees them, both ways up.
    {"360x640 (small phone, upright)", 360, 640},
    {"640x360 (small phone)", 640, 360},
    {"412x915 (large phone, upright)", 412, 915},
    {"915x412 (large phone)", 915, 412},
};

// What can be on screen at one moment of play.
struct Moment {
    const char* name;
    std::vector<std::string> paths;
};

std::string Describe(const std::string& path, const Box2& b) {
    return path + " [" + std::to_string(b.min.x) + ", " + std::to_string(b.min.y) + " .. " + std::to_string(b.max.x) +
           ", " + std::to_string(b.max.y) + "]";
}

bool Overlap(const Box2& a, const Box2& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Every active rect at and under `o` lies on the screen (half a pixel of slack for rounding), but for
// one that covers all of it, as a dimming backdrop does.
void ExpectOnScreen(const SceneObject& o, Vec2 screen, const std::string& where) {
    if (!o.activeInHierarchy()) return;
    if (const UIRect* r = o.GetComponent<UIRect>()) {
        const Box2 b = r->ScreenRect();
        const bool inside = b.min.x >= -0.5f && b.min.y >= -0.5f && b.max.x <= screen.x + 0.5f &&
                            b.max.y <= screen.y + 0.5f;
        const bool coversAll = b.min.x <= 0 && b.min.y <= 0 && b.max.x >= screen.x && b.max.y >= screen.y;
        EXPECT_TRUE(inside || coversAll) << where << ": " << Describe(o.Path(), b) << " is cut off a " << screen.x
                                         << "x" << screen.y << " screen";
    }
    for (const SceneObject* child : o.children()) ExpectOnScreen(*child, screen, where);
}

// Shows each moment's objects at each shape and checks them pairwise and against the screen's edges.
void CheckMoments(StoryWorld& w, const std::vector<Moment>& moments, const std::function<void(const Moment&)>& show) {
    Input& input = w.engine().Service<Input>();
    for (const Shape& shape : kShapes) {
        const ScreenViewport screen = ScreenViewport::ForWindow(shape.w, shape.h);
        input.SetScreenSize(screen.width, screen.height);
        input.SetWindowSize(shape.w, shape.h);
        const float shortSide = static_cast<float>(std::min(shape.w, shape.h));
        for (const Moment& m : moments) {
            const std::string where = std::string(shape.name) + ", " + m.name;
            SCOPED_TRACE(where);
            show(m);
            std::vector<std::pair<std::string, Box2>> rects;
            for (const std::string& path : m.paths) {
                SceneObject* o = w.Obj(path);
                ASSERT_NE(o, nullptr) << path;
                o->SetActive(true);
            }
            w.Frames(30);  // slides and layout groups settle
            for (const std::string& path : m.paths) {
                const SceneObject* o = w.Obj(path);
                ASSERT_TRUE(o->activeInHierarchy()) << path;
                const Box2 rect = o->GetComponent<UIRect>()->ScreenRect();
                rects.emplace_back(path, rect);
                // A thumb's control: its smaller side is its share of the window's shorter side.
                if (const ThumbSize* thumb = o->GetComponent<ThumbSize>()) {
                    EXPECT_GE(std::min(rect.size().x, rect.size().y), thumb->minShortSide * shortSide - 0.5f)
                        << Describe(path, rect) << " is smaller than a thumb";
                }
                ExpectOnScreen(*o, Vec2(screen.width, screen.height), where);
            }
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(Overlap(rects[i].second, rects[j].second))
                        << Describe(rects[i].first, rects[i].second) << " overlaps "
                        << Describe(rects[j].first, rects[j].second);
            for (const std::string& path : m.paths) w.Obj(path)->SetActive(false);
        }
    }
}

TEST(HudLayout, WhatShowsTogetherNeverOverlapsOrLeavesTheScreen) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(StoryScene("")));
    const std::string walk = "HUD/Controls/PlayerControls/";
    const std::string drive = "HUD/Controls/CarControls/";
    const std::vector<std::string> corners = {"HUD/Coins", "HUD/Sound", "HUD/PauseButton"};
    auto with = [&](std::vector<std::string> paths) {
        paths.insert(paths.end(), corners.begin(), corners.end());
        return paths;
    };
    const std::vector<Moment> moments = {
        {"walking, with the hint and an alert", with({walk + "Stick", walk + "Jump", walk + "Run", "HUD/ActionButton",
                                                      "HUD/TaskPanel", "HUD/Alert", "HUD/ControlsHint/Panel"})},
        {"driving, with an alert",
         with({drive + "SteerLeft", drive + "SteerRight", drive + "Brake", drive + "Accelerator", drive + "HandBrake",
               "HUD/ActionButton", "HUD/TaskPanel", "HUD/Alert"})},
        {"talking", with({"HUD/DialogueBox", "HUD/TaskPanel", "HUD/Alert"})},
        {"a day won", with({"HUD/MissionComplete", "HUD/TaskPanel"})},
        {"a day lost", with({"HUD/MissionFailed", "HUD/TaskPanel"})},
        {"a timed game", with({"HUD/ProgressSlider", "HUD/Timer", "HUD/TaskPanel", "HUD/TapButton", "HUD/TapButton1"})},
        {"a cutscene", {"HUD/SkipCutscene", "HUD/DialogueBox", "HUD/Alert"}},
    };
    // Every control a thumb works is sized for one, so the size check above covers them all.
    for (const std::string& control :
         {walk + "Stick", walk + "Jump", walk + "Run", drive + "SteerLeft", drive + "SteerRight", drive + "Brake",
          drive + "Accelerator", drive + "HandBrake", std::string("HUD/ActionButton"), std::string("HUD/TapButton"),
          std::string("HUD/TapButton1")}) {
        const SceneObject* o = w.Obj(control);
        ASSERT_NE(o, nullptr) << control;
        EXPECT_NE(o->GetComponent<ThumbSize>(), nullptr) << control << " is not sized for a thumb";
    }
    PanelSlide* dialogue = w.Get<PanelSlide>("HUD/DialogueBox");
    ASSERT_NE(dialogue, nullptr);
    CheckMoments(w, moments, [&](const Moment& m) {
        const bool talking = std::find(m.paths.begin(), m.paths.end(), "HUD/DialogueBox") != m.paths.end();
        if (talking) dialogue->SlideIn();
        else dialogue->SlideOut();
        const bool driving = std::any_of(m.paths.begin(), m.paths.end(),
                                         [&](const std::string& path) { return path.starts_with(drive); });
        w.Obj("HUD/Controls/CarControls")->SetActive(driving);
    });
}

TEST(HudLayout, LevelSelectionKeepsItsButtonsApartAndOnScreen) {
    StoryWorld w;
    ASSERT_TRUE(w.Start(story::ReadAll(std::string(KINHOLD_SOURCE_DIR) + "/content/scenes/LevelSelection.json")));
    Moment grid{"level selection", {"LevelCanvas/Title", "LevelCanvas/Back", "LevelCanvas/Rate"}};
    for (int level = 1; level <= 11; ++level) grid.paths.push_back("LevelCanvas/Levels/Level" + std::to_string(level));
    CheckMoments(w, {grid}, [](const Moment&) {});
}

}  // namespace
}  // namespace kh
