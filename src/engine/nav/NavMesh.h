// The place's navigation mesh (Recast) with its route queries (Detour) and its crowd of agents (DetourCrowd).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/nav/NavMeshPath.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace kh {

class Engine;
class NavGeometry;
class NavMeshAgent;
class NavMeshObstacle;

// How the mesh is cut from the geometry; sizes in world units, the slope in degrees.
struct NavBuildSettings {
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    float agentSlope = 45;
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
};

// An engine service: one mesh at a time, rebuilt when a place loads.
class NavMesh {
public:
    static constexpr int kMaxAgents = 128;  // agents and obstacles together

    explicit NavMesh(Engine& engine);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh. False (after logging why) when nothing walkable came out; the old mesh is
    // gone either way, and the registered agents are put back on the new one.
    bool Build(const NavBuildSettings& settings, const NavGeometry& geometry);
    // Replaces the mesh with one baked earlier (the bytes ExportData gave). False, with the reason,
    // when the bytes are not a mesh this build can read; the old mesh is gone either way.
    bool Load(const NavBuildSettings& settings, const std::vector<unsigned char>& bytes, std::string& error);
    // The current mesh's bytes for baking; false without a mesh.
    bool ExportData(std::vector<unsigned char>& out) const;
    // A fingerprint of what a mesh is built from: a baked mesh with another key is out of date.
    static uint64_t SourceKey(const NavBuildSettings& settings, const NavGeometry& geometry);
    void Clear();
    bool ready() const { return mesh_ != nullptr; }
    // Changes with every Build and Clear, for views that mirror the mesh.
    int version() const { return version_; }
    double lastBuildMilliseconds() const { return lastBuildMs_; }
    const NavBuildSettings& settings() const { return settings_; }

    // A route from `from` to `to` into `out` (its corner capacity is reused). True for a complete or
    // a partial route; false, with `out` emptied, when there is none. Never logs: no route is an answer.
    bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& out) const;
    // The nearest point on the mesh within `range` (horizontally and up or down) of `p`.
    bool SamplePosition(const Vec3& p, float range, Vec3& out) const;

    // The mesh's polygons as outlines: vertex counts into `counts`, the points into `points`.
    void PolygonOutlines(std::vector<int>& counts, std::vector<Vec3>& points) const;

    // Called by the components.
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void AddObstacle(NavMeshObstacle& obstacle);
    void RemoveObstacle(NavMeshObstacle& obstacle);
    const std::vector<NavMeshAgent*>& agents() const { return agents_; }

    // One crowd step: obstacles follow their objects, agents steer and move theirs. The engine
    // calls it once per frame; tests may call it directly.
    void Step(float dt);

    const dtNavMesh* detour() const { return mesh_.get(); }
    dtCrowd* crowd() const { return crowd_.get(); }
    dtNavMeshQuery* query() const { return query_.get(); }
    const dtQueryFilter& filter() const { return *filter_; }
    // Half extents of the box a point is looked up in.
    Vec3 searchExtents() const;

private:
    friend class NavMeshAgent;
    void JoinCrowd(NavMeshAgent& agent);  // where its object stands
    void JoinCrowd(NavMeshAgent& agent, const Vec3& at);
    void JoinCrowd(NavMeshObstacle& obstacle);
    void LeaveCrowd(int& crowdIndex);
    // Takes `data` (dtAlloc'd) as the one tile, makes the query and the crowd and seats the agents.
    bool Adopt(unsigned char* data, int size, std::string& error);

    Engine& engine_;
    NavBuildSettings settings_;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
    int version_ = 0;
    double lastBuildMs_ = 0;
};

}  // namespace kh
