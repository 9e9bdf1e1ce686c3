// The guidance ribbon: the walking route from the father to the active target, shown, faded, and
// optionally chased by a marker with a particle trail.
#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "game/world/LineMaterial.h"
#include "game/world/PathTarget.h"

namespace kh {

class NavMesh;

class PathManager : public Script {
public:
    Ref<SceneObject> m_PlayerNode;
    Ref<SceneObject> m_TargetNode;
    float pathOffset = 0;
    float pathWidth = 0;
    float pathTime = 2;
    float pathAlpha = 0.5f;
    float followSpeed = 5;
    LineMaterial pathMaterial;
    LineTextureMode textreMode = LineTextureMode::Stretch;
    bool hasFollowTrail = false;
    Ref<SceneObject> followObject;
    std::vector<Vec3> corners;
    NavMeshPath path;
    Ref<LineRenderer> pathLine;
    bool canFindPath = true;
    Ref<ParticleSystem> pathTrail;
    std::vector<Ref<PathTarget>> pathtargets;

    // Find-on-demand.
    static PathManager* Instance(Engine& engine) { return FindOnDemand<PathManager>(engine); }

    PathManager() { corners.reserve(NavMeshPath::kMaxCorners); }

    void OnStart() override;

    void InitPath();
    void FindPath();
    void AssignPath(SceneObject* source, SceneObject* destination);
    void AssignPath();
    void DeletePath();
    Routine ChangePathAlpha();
    Routine FollowObject();
    // While the father's controls are taken (a ride, a game, a talk) the ribbon, the marker with its
    // trail and the sparkles over the current day's task zones are off the screen; they come back as
    // they were when the controls do.
    void SetHidden(bool hidden);
    bool hidden() const { return hidden_; }

    static void Reflect(TypeBuilder<PathManager>& t);

private:
    // Steps 1 to 5 of showing a route: a fresh ribbon along the route between the two points.
    void ShowRoute(const Vec3& from, const Vec3& to);
    void PlayTrail();
    void StopTrail();
    void HideTaskSparkles(bool hidden);

    NavMesh* nav_ = nullptr;  // the engine's service, kept once found
    bool hidden_ = false;
    std::vector<Ref<ParticleSystem>> hiddenSparkles_;  // the task zones' sparkles switched off meanwhile
    std::vector<ParticleSystem*> found_;               // reused while looking for them
    bool markerShown_ = false;  // while hidden: the marker was out and comes back with the controls
};

}  // namespace kh
