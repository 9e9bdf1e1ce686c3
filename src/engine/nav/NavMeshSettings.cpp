// Building the place's mesh when its scenes have loaded.
#include "engine/nav/NavMeshSettings.h"

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

namespace kh {

void NavMeshSettings::Reflect(TypeBuilder<NavMeshSettings>& t) {
    t.field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("agentClimb", &NavMeshSettings::agentClimb)
        .field("agentSlope", &NavMeshSettings::agentSlope)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .field("walkableLayers", &NavMeshSettings::walkableLayers)
        .op("Build", &NavMeshSettings::Build);
}

void NavMeshSettings::OnStart() { pending_ = true; }

void NavMeshSettings::OnFrame() {
    const size_t scenes = engine().scenes().size();
    if (scenes != builtForScenes_) pending_ = true;
    if (!pending_ || engine().sceneManager().busy()) return;
    Build();
}

void NavMeshSettings::OnDestroy() {
    if (NavMesh* nav = engine().FindService<NavMesh>()) nav->Clear();
}

bool NavMeshSettings::Build() {
    pending_ = false;
    builtForScenes_ = engine().scenes().size();
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = agentSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return engine().Service<NavMesh>().Build(s, NavGeometry::FromScene(engine(), walkableLayers));
}

}  // namespace kh
