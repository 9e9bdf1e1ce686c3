// Building the mesh with Recast, route queries with Detour and the crowd step with DetourCrowd.
#include "engine/nav/NavMesh.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {

// The default dtQueryFilter passes a polygon only if it shares a flag with the filter's include
// mask, so a polygon left with flags 0 is closed to every query.
constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPolys = 256;  // polygons along one route
// The crowd is set up for this radius in Adopt, and AgentParams clamps to it. The two must agree,
// because Detour sizes its search box and proximity grid from the largest radius.
constexpr float kMaxAgentRadius = 2.0f;

struct Scratch {
    // Recast's intermediate products, released however the build ends.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Recast's free functions accept null, so a build that stops half way releases just what it
    // had made.
    ~Scratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// Detour and Recast take points as three floats in a row, so this relies on x, y and z lying next
// to each other in Vec3.
const float* Ptr(const Vec3& v) { return &v.x; }
Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

}  // namespace

// Each Detour object is paired with Detour's own free function, since it comes from Detour's
// allocator and plain delete would not match it. There is no mesh until Build or Load succeeds;
// agents and obstacles may register before that.
NavMesh::NavMesh(Engine& engine)
    : engine_(engine),
      mesh_(nullptr, dtFreeNavMesh),
      query_(nullptr, dtFreeNavMeshQuery),
      crowd_(nullptr, dtFreeCrowd),
      filter_(std::make_unique<dtQueryFilter>()) {
    agents_.reserve(kMaxAgents);
    obstacles_.reserve(kMaxAgents);
    engine.AddSystem(Phase::Animation, [this](Engine& e) { Step(e.time().deltaTime); });
}

// Agents and obstacles may outlive the mesh, so each is cut loose here and does not reach back
// through a dead pointer. They need not leave the crowd one by one, because the crowd goes too.
NavMesh::~NavMesh() {
    for (NavMeshAgent* a : agents_) {
        a->nav_ = nullptr;
        a->crowdIndex_ = -1;
        a->slot_ = -1;
    }
    for (NavMeshObstacle* o : obstacles_) {
        o->nav_ = nullptr;
        o->crowdIndices_.fill(-1);
        o->joined_ = 0;
        o->slot_ = -1;
    }
}

// Half sizes of the box searched for the nearest polygon. Radius 0.6 and height 1.8 give 2.4 to
// each side and 4 up and down, as 0.6 * 4 is above the minimum of 2 and 1.8 * 2 is below that of
// 4.
Vec3 NavMesh::searchExtents() const {
    return Vec3(std::max(2.0f, settings_.agentRadius * 4), std::max(4.0f, settings_.agentHeight * 2),
                std::max(2.0f, settings_.agentRadius * 4));
}

// Agents and obstacles stay registered and lose just their places in the crowd, which Adopt gives
// them again. Indices into the old crowd must not survive, or they would point at strangers in the
// next one.
void NavMesh::Clear() {
    for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
    for (NavMeshObstacle* o : obstacles_) {
        o->crowdIndices_.fill(-1);
        o->joined_ = 0;
    }
    // The crowd and the query hold plain pointers to the mesh, so the mesh goes last.
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    // Tells those who keep something drawn from the mesh, such as the debug view, that it is
    // stale.
    ++version_;
}

// The old mesh is dropped before anything is checked, so a failed build leaves the place without a
// mesh. Triangles become a voxel height field, then regions, contours and polygons, and at last
// one Detour tile that Adopt puts to use.
bool NavMesh::Build(const NavBuildSettings& settings, const NavGeometry& geometry) {
    const auto started = std::chrono::steady_clock::now();
    Clear();
    settings_ = settings;
    Log& log = engine_.log();
    if (geometry.empty()) {
        log.Warning("Navigation: no static colliders on the walkable layers; the place has no navigation mesh");
        return false;
    }
    if (settings.cellSize <= 0 || settings.cellHeight <= 0 || settings.agentHeight <= 0 || settings.agentRadius < 0) {
        log.Error("Navigation: cell sizes and agent height must be above 0 and the radius not below it");
        return false;
    }

    const int nverts = static_cast<int>(geometry.vertices.size() / 3);
    const int ntris = geometry.triangleCount();
    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = std::clamp(settings.agentSlope, 0.0f, 89.0f);
    // Recast wants whole cells, and each rounding takes the stricter side. With cells 0.25 wide
    // and 0.2 high, a height of 1.7 becomes 9 cells, a climb of 0.5 becomes 2 and a radius of 0.4
    // becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    // Edges along the border are split at 12 world units, given in cells: 48 at a cell size of
    // 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells, so their real size follows the cell size. At 0.25, separate regions
    // under 64 cells (4 square units) are dropped, and those under 400 cells (25 square units) are
    // merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    // The grid size is worked out from these bounds, so they have to come first.
    rcCalcBounds(geometry.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Scratch s;
    auto fail = [&](const char* step) {
        log.Error(std::string("Navigation: building the mesh failed at ") + step);
        return false;
    };
    s.solid = rcAllocHeightfield();
    if (!s.solid || !rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("the height field");
    // Zero is Recast's unwalkable area. Marking raises just the triangles within the slope limit;
    // steep ones keep 0 but are still rasterised, so they block.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), nverts, geometry.triangles.data(),
                            ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), nverts, geometry.triangles.data(), areas.data(), ntris,
                              *s.solid, cfg.walkableClimb))
        return fail("rasterising");
    // The order counts. The first filter makes low obstacles such as kerbs walkable; the next two
    // then take away spans at ledges and spans without headroom, including any the first one has
    // just opened.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);

    s.compact = rcAllocCompactHeightfield();
    if (!s.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid, *s.compact))
        return fail("the compact height field");
    // Pulls the walkable area back from walls and edges by the agent's radius, so routes can treat
    // the agent as a point and follow the very edge of the mesh.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.compact)) return fail("eroding by the agent radius");
    // Monotone partitioning: a few times faster than watershed on a big open yard, and the long thin
    // polygons it makes do not matter to routes or crowds.
    if (!rcBuildRegionsMonotone(&ctx, *s.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("the regions");
    s.contours = rcAllocContourSet();
    if (!s.contours || !rcBuildContours(&ctx, *s.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.contours))
        return fail("the contours");
    s.polys = rcAllocPolyMesh();
    if (!s.polys || !rcBuildPolyMesh(&ctx, *s.contours, cfg.maxVertsPerPoly, *s.polys)) return fail("the polygons");
    s.detail = rcAllocPolyMeshDetail();
    if (!s.detail ||
        !rcBuildPolyMeshDetail(&ctx, *s.polys, *s.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *s.detail))
        return fail("the detail mesh");
    // The steps above can all succeed and still leave no polygons, for instance when every surface
    // is too steep. Asking here gives a plain reason before Detour refuses the empty mesh.
    if (s.polys->npolys == 0) {
        log.Warning("Navigation: nothing walkable in the place (check the layers and the agent's size)");
        return false;
    }
    for (int i = 0; i < s.polys->npolys; ++i) s.polys->flags[i] = s.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = s.polys->verts;
    params.vertCount = s.polys->nverts;
    params.polys = s.polys->polys;
    params.polyAreas = s.polys->areas;
    params.polyFlags = s.polys->flags;
    params.polyCount = s.polys->npolys;
    params.nvp = s.polys->nvp;
    params.detailMeshes = s.detail->meshes;
    params.detailVerts = s.detail->verts;
    params.detailVertsCount = s.detail->nverts;
    params.detailTris = s.detail->tris;
    params.detailTriCount = s.detail->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, s.polys->bmin);
    rcVcopy(params.bmax, s.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree spares nearest-polygon searches from testing every polygon in the tile.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Detour keeps vertex indices in 16 bits, so one tile must have fewer than 65,535 vertices;
    // larger cells bring the number down. The buffer is allocated by Detour, and Adopt takes it
    // over.
    if (!dtCreateNavMeshData(&params, &data, &size)) return fail("the Detour data (too many vertices for one tile?)");

    std::string why;
    if (!Adopt(data, size, why)) return fail(why.c_str());
    lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log.Info("Navigation: " + std::to_string(s.polys->npolys) + " polygons from " + std::to_string(ntris) +
             " triangles in " + std::to_string(static_cast<int>(lastBuildMs_ + 0.5)) + " ms");
    return true;
}

// The shared end of Build and Load: puts mesh, query and crowd on top of the tile data and brings
// the registered agents and obstacles back in. It takes over `data` whether it succeeds or not.
// Callers run Clear first, so no crowd or query still refers to the mesh replaced here.
bool NavMesh::Adopt(unsigned char* data, int size, std::string& error) {
    mesh_.reset(dtAllocNavMesh());
    if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        // A failed init has not taken the buffer, so it is freed by hand. Once init succeeds,
        // DT_TILE_FREE_DATA leaves that to the mesh, and the failure below must not free it again.
        dtFree(data);
        mesh_.reset();
        error = "loading the Detour data";
        return false;
    }
    query_.reset(dtAllocNavMeshQuery());
    crowd_.reset(dtAllocCrowd());
    // 2048 is the number of nodes one search may hold; a search that runs out of them gives its
    // best route so far.
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), 2048)) || !crowd_ ||
        !crowd_->init(kMaxAgents, kMaxAgentRadius, mesh_.get())) {
        Clear();
        error = "the query and crowd set-up";
        return false;
    }
    // Avoidance quality: the crowd's medium preset.
    dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    // Slot 0 is the one AgentParams picks with obstacleAvoidanceType, so these values reach every
    // agent.
    crowd_->setObstacleAvoidanceParams(0, &avoid);
    for (NavMeshAgent* a : agents_) JoinCrowd(*a);
    for (NavMeshObstacle* o : obstacles_) JoinCrowd(*o);
    return true;
}

// Takes a private copy of the bytes, so the caller may drop its own. Pass the settings the mesh
// was baked with: they are not read from the bytes, and the search box and the test for reaching a
// goal use them. As with Build, failure leaves no mesh.
bool NavMesh::Load(const NavBuildSettings& settings, const std::vector<unsigned char>& bytes, std::string& error) {
    Clear();
    settings_ = settings;
    if (bytes.size() < sizeof(dtMeshHeader)) {
        error = "too short to be a navigation mesh";
        return false;
    }
    dtMeshHeader header;
    // Copied out instead of cast, because a byte vector does not promise the alignment the
    // header's type needs.
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
        error = "not a navigation mesh of this Detour version";
        return false;
    }
    // The mesh will release this buffer with dtFree, so it has to come from dtAlloc. It must also
    // be writable, since Detour fills in the links between polygons inside the tile data.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory";
        return false;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    return Adopt(data, static_cast<int>(bytes.size()), error);
}

bool NavMesh::ExportData(std::vector<unsigned char>& out) const {
    out.clear();
    // Build and Load make a mesh of a single tile, so tile 0 is all of it. The cast to const picks
    // the public getTile; the non-const overload is private to dtNavMesh.
    const dtMeshTile* tile = mesh_ ? static_cast<const dtNavMesh&>(*mesh_).getTile(0) : nullptr;
    if (!tile || !tile->data) return false;
    out.assign(tile->data, tile->data + tile->dataSize);
    return true;
}

uint64_t NavMesh::SourceKey(const NavBuildSettings& settings, const NavGeometry& geometry) {
    // FNV-1a over the settings and every vertex and index, in the order the scene gave them.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    // The settings are hashed by their exact bytes, so the smallest change gives another key. A
    // plain array of floats has no padding whose stray bytes could get in.
    const float s[] = {settings.agentRadius, settings.agentHeight, settings.agentClimb,
                       settings.agentSlope,  settings.cellSize,    settings.cellHeight};
    mix(s, sizeof s);
    // Rounded to a millimetre, so a float printed and read back in scene data gives the same key.
    for (float v : geometry.vertices) {
        // 1.2341 and 1.2344 both become 1234 and give the same key, while 1.2346 becomes 1235.
        const int32_t mm = static_cast<int32_t>(std::lround(v * 1000));
        mix(&mm, sizeof mm);
    }
    mix(geometry.triangles.data(), geometry.triangles.size() * sizeof(int));
    return h;
}

// `range` limits the search to the sides, but up and down it reaches at least as far as
// searchExtents, so a range of 0.5 still finds a floor 3 below. `out` is left alone on failure.
bool NavMesh::SamplePosition(const Vec3& p, float range, Vec3& out) const {
    if (!query_) return false;
    const Vec3 extents(range, std::max(range, searchExtents().y), range);
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing in the box is not an error to Detour: the call succeeds with a reference of
    // 0, so both have to be tested.
    if (dtStatusFailed(query_->findNearestPoly(Ptr(p), Ptr(extents), filter_.get(), &ref, nearest)) || !ref)
        return false;
    out = ToVec(nearest);
    return true;
}

// Moves both ends onto the mesh, finds the chain of polygons between them and pulls a straight
// line through it to get the corners. False means no route at all; one that gets only part of the
// way returns true with PathPartial.
bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& out) const {
    out.ClearCorners();
    if (!query_) return false;
    const Vec3 extents = searchExtents();
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query_->findNearestPoly(Ptr(from), Ptr(extents), filter_.get(), &startRef, start)) || !startRef)
        return false;
    if (dtStatusFailed(query_->findNearestPoly(Ptr(to), Ptr(extents), filter_.get(), &endRef, end)) || !endRef)
        return false;
    dtPolyRef polys[kMaxPolys];
    int npolys = 0;
    const dtStatus found = query_->findPath(startRef, endRef, start, end, filter_.get(), polys, &npolys, kMaxPolys);
    if (dtStatusFailed(found) || npolys == 0) return false;
    // A route cut off at kMaxPolys and one towards an island that cannot be reached both end on
    // some polygon other than the goal's.
    bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    // The point on the mesh nearest the asked end counts as reaching it; a route that stops short
    // ends at the reachable point nearest to it.
    float goal[3];
    dtVcopy(goal, end);
    if (polys[npolys - 1] != endRef) query_->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);
    float straight[NavMeshPath::kMaxCorners * 3];
    int ncorners = 0;
    if (dtStatusFailed(query_->findStraightPath(start, goal, polys, npolys, straight, nullptr, nullptr, &ncorners,
                                                NavMeshPath::kMaxCorners)) ||
        ncorners == 0)
        return false;
    for (int i = 0; i < ncorners; ++i) out.corners.push_back(ToVec(straight + i * 3));
    // A far end the mesh nearest point is not close to also leaves the route short.
    const float dx = end[0] - to.x, dz = end[2] - to.z;
    // Measured flat, so a target high above the floor still counts as reached. With radius 0.5 the
    // limit is 0.26 squared, about 0.51: a target 0.6 off the mesh makes the route partial.
    if (dx * dx + dz * dz > settings_.agentRadius * settings_.agentRadius + 0.01f) partial = true;
    out.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// `points` holds the corners of all polygons one after another, and `counts` says how many belong
// to each: counts {4, 3} means points 0 to 3, then 4 to 6. Without a mesh both come back empty.
void NavMesh::PolygonOutlines(std::vector<int>& counts, std::vector<Vec3>& points) const {
    counts.clear();
    points.clear();
    if (!mesh_) return;
    const dtNavMesh& mesh = *mesh_;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // A tile slot that is not in use has no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // The other type is an off-mesh connection, a link between two points with no outline
            // to draw.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            counts.push_back(poly.vertCount);
            for (int v = 0; v < poly.vertCount; ++v) points.push_back(ToVec(&tile->verts[poly.verts[v] * 3]));
        }
    }
}

// slot_ is the agent's place in agents_, and -1 means not registered, so a second call does
// nothing. Without a mesh the agent is only listed, and the next Adopt takes it into the crowd.
void NavMesh::AddAgent(NavMeshAgent& agent) {
    if (agent.slot_ >= 0) return;
    agent.nav_ = this;
    agent.slot_ = static_cast<int>(agents_.size());
    agents_.push_back(&agent);
    JoinCrowd(agent);
}

void NavMesh::RemoveAgent(NavMeshAgent& agent) {
    LeaveCrowd(agent.crowdIndex_);
    const int slot = agent.slot_;
    // The list must really hold this agent at its slot, otherwise the removal below would throw
    // out another one.
    if (slot < 0 || slot >= static_cast<int>(agents_.size()) || agents_[slot] != &agent) return;
    // The last agent fills the gap, which avoids shifting the rest but changes their order.
    // Removing slot 0 of three moves the agent at slot 2 to slot 0. When the agent is itself the
    // last, it is written over itself, so its slot_ may be set to -1 only afterwards.
    agents_[slot] = agents_.back();
    agents_[slot]->slot_ = slot;
    agents_.pop_back();
    agent.slot_ = -1;
}

void NavMesh::AddObstacle(NavMeshObstacle& obstacle) {
    if (obstacle.slot_ >= 0) return;
    obstacle.nav_ = this;
    obstacle.slot_ = static_cast<int>(obstacles_.size());
    obstacles_.push_back(&obstacle);
    JoinCrowd(obstacle);
}

void NavMesh::RemoveObstacle(NavMeshObstacle& obstacle) {
    // An obstacle has one crowd entry per circle; places not in use hold -1, which LeaveCrowd
    // passes over.
    for (int& index : obstacle.crowdIndices_) LeaveCrowd(index);
    obstacle.joined_ = 0;
    const int slot = obstacle.slot_;
    if (slot < 0 || slot >= static_cast<int>(obstacles_.size()) || obstacles_[slot] != &obstacle) return;
    obstacles_[slot] = obstacles_.back();
    obstacles_[slot]->slot_ = slot;
    obstacles_.pop_back();
    obstacle.slot_ = -1;
}

// Takes the index by reference and sets it to -1, so leaving twice is harmless and cannot remove
// whoever got the place next.
void NavMesh::LeaveCrowd(int& crowdIndex) {
    if (crowd_ && crowdIndex >= 0) crowd_->removeAgent(crowdIndex);
    crowdIndex = -1;
}

namespace {
dtCrowdAgentParams AgentParams(float radius, float height, float speed, float acceleration) {
    dtCrowdAgentParams p{};
    // The ranges below follow the clamped radius: 0.5 gives a collision range of 6 and a path
    // optimisation range of 15.
    p.radius = std::clamp(radius, 0.01f, kMaxAgentRadius);
    p.height = std::max(height, 0.01f);
    p.maxSpeed = std::max(speed, 0.0f);
    p.maxAcceleration = std::max(acceleration, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    return p;
}
}  // namespace

void NavMesh::JoinCrowd(NavMeshAgent& agent) { JoinCrowd(agent, agent.object().transform().position()); }

void NavMesh::JoinCrowd(NavMeshAgent& agent, const Vec3& at) {
    if (!crowd_ || agent.crowdIndex_ >= 0) return;
    const dtCrowdAgentParams p = AgentParams(agent.radius, agent.height, agent.speed, agent.acceleration);
    // The crowd hands out kMaxAgents places in all, shared by agents and obstacle circles, and
    // answers -1 when none is left.
    agent.crowdIndex_ = crowd_->addAgent(Ptr(at), &p);
    if (agent.crowdIndex_ < 0) {
        engine_.log().Error("Navigation: the crowd is full (" + std::to_string(kMaxAgents) + "); agent on '" +
                            agent.object().Path() + "' does not move");
        return;
    }
    // A destination set before there was a mesh, or under the previous one, is unknown to the new
    // crowd and is asked for again.
    if (agent.hasDestination_) agent.SetDestination(agent.destination_);
}

void NavMesh::JoinCrowd(NavMeshObstacle& obstacle) {
    if (!crowd_ || obstacle.joined_ > 0) return;
    // It steers nowhere and dodges nothing; the others see it and its velocity.
    dtCrowdAgentParams p = AgentParams(obstacle.radius, obstacle.height, 100, 1000);
    p.updateFlags = 0;
    p.separationWeight = 0;
    obstacle.joined_ = obstacle.circleCount();
    obstacle.joinedRadius_ = obstacle.radius;
    obstacle.joinedLength_ = obstacle.length;
    obstacle.joinedHeight_ = obstacle.height;
    for (int i = 0; i < obstacle.joined_; ++i) {
        // Step measures velocity from this position, so it has to be set on joining, or the first
        // step would see a jump from an old place.
        obstacle.lastPositions_[i] = obstacle.CircleCentre(i);
        obstacle.crowdIndices_[i] = crowd_->addAgent(Ptr(obstacle.lastPositions_[i]), &p);
        if (obstacle.crowdIndices_[i] < 0) {
            engine_.log().Error("Navigation: the crowd is full; obstacle on '" + obstacle.object().Path() +
                                "' is not avoided");
            // Circles that found no place keep -1, and Step passes over them. joined_ stays above
            // 0, so joining is not tried again, nor the error logged, on every step.
            break;
        }
    }
}

// The order within a step matters: obstacles report where they are, agents hand over their current
// parameters, the crowd moves, and only then does AfterStep run. A dt of zero would also divide by
// zero in the obstacles' velocity.
void NavMesh::Step(float dt) {
    if (!crowd_ || dt <= 0) return;
    for (NavMeshObstacle* o : obstacles_) {
        // Resized since it joined (code sets the size after adding it): its circles join again.
        if (o->joined_ > 0 &&
            (o->radius != o->joinedRadius_ || o->length != o->joinedLength_ || o->height != o->joinedHeight_)) {
            for (int& index : o->crowdIndices_) LeaveCrowd(index);
            o->joined_ = 0;
            JoinCrowd(*o);
        }
        for (int i = 0; i < o->joined_; ++i) {
            const int index = o->crowdIndices_[i];
            dtCrowdAgent* ag = index >= 0 ? crowd_->getEditableAgent(index) : nullptr;
            if (!ag || !ag->active) continue;
            const Vec3 pos = o->CircleCentre(i);
            // Obstacles are moved by others, so their velocity comes from how far they went: 0.1
            // in 0.02 seconds is 5 units a second. The crowd uses it to foresee where they will
            // be.
            const Vec3 vel = (pos - o->lastPositions_[i]) / dt;
            o->lastPositions_[i] = pos;
            dtVcopy(ag->npos, Ptr(pos));
            crowd_->requestMoveVelocity(index, Ptr(vel));
        }
    }
    // Comes after the loop above, so last positions stay current and the first agent to arrive
    // does not meet an obstacle with a huge false velocity.
    if (agents_.empty()) return;  // obstacles alone: nobody to steer round them
    for (NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        // Stopped, or close enough: brake where it is but keep the route.
        const bool arrived = a->hasPath() && a->remaining_ <= a->stoppingDistance && a->stoppingDistance > 0;
        const float speed = a->isStopped || arrived ? 0.0f : a->speed;
        const dtCrowdAgentParams p = AgentParams(a->radius, a->height, speed, a->acceleration);
        // Sent again on every step, so a change to an agent's radius, height, speed or
        // acceleration takes effect without joining anew.
        crowd_->updateAgentParameters(a->crowdIndex_, &p);
    }
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* a : agents_) a->AfterStep(dt);
}

}  // namespace kh
