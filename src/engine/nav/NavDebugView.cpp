// The debug lines: outlines rebuilt when the mesh changes, routes refreshed every frame.
#include "engine/nav/NavDebugView.h"

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {
constexpr float kLift = 0.04f;  // above the floor, so the lines are not lost in it
const Color kOutline{0.1f, 0.9f, 0.9f, 0.9f};
const Color kRoute{1.0f, 0.3f, 0.8f, 1.0f};

// The line's object is made under `parent`, which ties outlines and routes to the one root that
// BuildOutlines replaces.
LineRenderer* NewLine(Engine& engine, SceneObject* parent, const char* name, const Color& color, float width) {
    LineRenderer* line = engine.CreateObject(name, parent)->AddComponent<LineRenderer>();
    line->startColor = line->endColor = color;
    line->startWidth = line->endWidth = width;
    return line;
}
}  // namespace

NavDebugView::NavDebugView(Engine& engine) : engine_(engine), nav_(engine.Service<NavMesh>()) {
    // The callback holds a bare `this`, so the view must stay alive and in place for as long as
    // the engine runs the system.
    engine.AddSystem(Phase::Late, [this](Engine&) { Refresh(); });
}

void NavDebugView::BuildOutlines() {
    if (SceneObject* old = root_.get()) engine_.DestroyImmediate(old);
    routes_.clear();
    // Noted before the ready check. Without a mesh no root is made, so Refresh comes back here
    // each frame until there is one.
    drawnVersion_ = nav_.version();
    if (!nav_.ready()) return;
    SceneObject* root = engine_.CreateObject("NavDebug");
    root_ = Ref<SceneObject>(root);
    nav_.PolygonOutlines(counts_, points_);
    size_t at = 0;
    for (int count : counts_) {
        LineRenderer* line = NewLine(engine_, root, "Polygon", kOutline, 0.03f);
        // One step past the last corner, wrapped by the modulo, closes the outline: four corners
        // give the points 0, 1, 2, 3, 0.
        for (int i = 0; i <= count; ++i) line->positions.push_back(points_[at + (i % count)] + Vec3(0, kLift, 0));
        at += static_cast<size_t>(count);
    }
}

void NavDebugView::Refresh() {
    if (!root_ || drawnVersion_ != nav_.version()) BuildOutlines();
    SceneObject* root = root_.get();
    if (!root) return;
    const auto& agents = nav_.agents();
    while (routes_.size() < agents.size()) routes_.emplace_back(NewLine(engine_, root, "Route", kRoute, 0.06f));
    // Lines are not removed when agents leave; the surplus ones are emptied and wait for new
    // agents.
    for (size_t i = 0; i < routes_.size(); ++i) {
        LineRenderer* line = routes_[i].get();
        if (!line) continue;
        if (i < agents.size()) agents[i]->RouteAhead(line->positions);
        else line->positions.clear();
        // Routes lie 0.08 up, above the outlines at 0.04. The lift is added every frame, so it
        // counts on RouteAhead filling the positions afresh.
        for (Vec3& p : line->positions) p.y += kLift * 2;
    }
}

}  // namespace kh
