// The place's navigation settings; it builds the place's mesh once the place has loaded.
#pragma once
#include <string>

#include "engine/reflect/LayerMask.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class NavMeshSettings : public Component {
public:
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    float agentSlope = 45;  // degrees
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
    LayerMask walkableLayers = kAllLayers;  // the layers whose static colliders shape the mesh
    // The baked mesh in content/navmesh/<bakedMesh>.json, used while it matches the place; empty:
    // always build at load.
    std::string bakedMesh;

    void OnStart() override;
    // A place's content arrives in scenes loaded after this one: rebuild once loading settles.
    void OnFrame() override;
    void OnDestroy() override;

    // Loads the baked mesh when it matches the scene, else builds it from the scene now; false when
    // nothing walkable came out.
    bool Build();

    static void Reflect(TypeBuilder<NavMeshSettings>& t);

private:
    size_t builtForScenes_ = 0;  // how many scenes were loaded when the mesh was built
    bool pending_ = true;
};

}  // namespace kh
