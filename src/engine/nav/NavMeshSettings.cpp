// Building the place's mesh when its scenes have loaded.
#include "engine/nav/NavMeshSettings.h"

#include "engine/nav/BakedNavMesh.h"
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
        .field("bakedMesh", &NavMeshSettings::bakedMesh)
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
    const NavGeometry geometry = NavGeometry::FromScene(engine(), walkableLayers);
    NavMesh& nav = engine().Service<NavMesh>();
    if (!bakedMesh.empty()) {
        BakedNavMesh baked;
        std::string error;
        const std::string path = BakedNavMesh::PathFor(engine().contentRoot(), bakedMesh);
        if (!baked.Read(path, error)) {
            log().Warning("Navigation: " + error + "; building the mesh instead");
        } else if (baked.source != NavMesh::SourceKey(s, geometry)) {
            log().Warning("Navigation: " + path + " is out of date with the scene; building the mesh instead");
        } else if (!nav.Load(s, baked.data, error)) {
            log().Warning("Navigation: " + path + ": " + error + "; building the mesh instead");
        } else {
            log().Info("Navigation: loaded the baked mesh '" + bakedMesh + "'");
            return true;
        }
    }
    return nav.Build(s, geometry);
}

}  // namespace kh
