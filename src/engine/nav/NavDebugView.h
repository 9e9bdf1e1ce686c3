// For content authors: the navigation mesh's polygons and every agent's route drawn as lines.
#pragma once
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"

namespace kh {

class Engine;
class LineRenderer;
class NavMesh;
class SceneObject;

// An engine service: asking for it turns the view on for the rest of the run.
class NavDebugView {
public:
    explicit NavDebugView(Engine& engine);
    NavDebugView(const NavDebugView&) = delete;
    NavDebugView& operator=(const NavDebugView&) = delete;

    // Brings the lines up to date; the engine calls it once a frame.
    void Refresh();

private:
    void BuildOutlines();

    Engine& engine_;
    NavMesh& nav_;
    Ref<SceneObject> root_;  // made in the active scene, so a scene change takes it and it is made again
    int drawnVersion_ = -1;
    std::vector<Ref<LineRenderer>> routes_;
    std::vector<int> counts_;
    std::vector<Vec3> points_;
};

}  // namespace kh
