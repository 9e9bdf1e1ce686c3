/*
 * Turns a navigation mesh and the scene's box colliders into routes that hug and press against the
 * edges of the floor. ReachableRegion must come first: it gathers the floor connected to a start
 * point and chains its boundary edges into contours, which WalkLegs insets and cuts into
 * overlapping legs, while DriveLegs uses only the region's bounds and takes its roads, walls and
 * areas from the scene. Both draw their choices from a generator seeded by the caller, so adding
 * or reordering a draw changes the choices after it. Progress and PointAt then translate between
 * positions and metres along a finished path. Lengths are measured in the ground plane, so height
 * does not count towards them.
 */
#include "support/WallRoute.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh::route {

namespace {

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }
float FlatDistance(const Vec3& a, const Vec3& b) { return glm::length(Flat(a - b)); }
// Gives the zero vector for input with almost no horizontal length, instead of dividing by it;
// WalkLegs relies on this to notice two normals that cancel out.
Vec3 FlatUnit(const Vec3& v) {
    const Vec3 f = Flat(v);
    const float l = glm::length(f);
    return l > 1e-6f ? f / l : Vec3(0);
}
// A quarter turn about the vertical, the same way for every edge.
Vec3 Across(const Vec3& d) { return {-d.z, 0, d.x}; }
// Rotates in the same sense as Across: at 90 degrees the cosine is 0 and the sine 1, which leaves
// {-d.z, 0, d.x}. The height of `d` is dropped.
Vec3 Turned(const Vec3& d, float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    return {d.x * c - d.z * s, 0, d.x * s + d.z * c};
}

// Sums an open path, with no segment from the last point back to the first; ClosedLength adds that
// one.
float PathLength(const std::vector<Vec3>& path) {
    float total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += FlatDistance(path[i - 1], path[i]);
    return total;
}

// Checks that `p` lies on the same side of each edge, so the polygon must be convex but may wind
// either way. An edge whose line passes through `p` has no say, which makes a point on the border
// count as inside.
bool InsideFlat(const std::vector<Vec3>& poly, const Vec3& p) {
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec3& a = poly[i];
        const Vec3& b = poly[(i + 1) % poly.size()];
        const float cross = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
        if (std::abs(cross) < 1e-6f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

// A box collider's footprint: centre, the unit long axis and across it, and the half lengths.
struct Footprint {
    Vec3 centre{0}, along{0}, across{0};
    float halfLength = 0, halfWidth = 0;
};
// `out` is written only when the object has a box collider; without one the result is false and
// `out` keeps its old contents.
bool FootprintOf(const SceneObject& o, Footprint& out) {
    const auto* box = o.GetComponent<BoxCollider>();
    if (!box) return false;
    const Mat4 m = o.transform().localToWorld();
    const Vec3 half = box->size() * 0.5f;
    // A w of 0 leaves the object's position out, so these are the box's half extents with only its
    // rotation and scale applied, flattened to the ground.
    const Vec3 ex = Flat(Vec3(m * Vec4(half.x, 0, 0, 0))), ez = Flat(Vec3(m * Vec4(0, 0, half.z, 0)));
    // A square box counts its x axis as the long one, so the choice is settled on a tie too.
    const bool xLong = glm::length(ex) >= glm::length(ez);
    out.centre = o.transform().TransformPoint(box->center());
    out.along = FlatUnit(xLong ? ex : ez);
    out.across = FlatUnit(xLong ? ez : ex);
    out.halfLength = glm::length(xLong ? ex : ez);
    out.halfWidth = glm::length(xLong ? ez : ex);
    return true;
}

float ClosedLength(const std::vector<Vec3>& loop) {
    float total = 0;
    for (size_t k = 0; k < loop.size(); ++k) total += FlatDistance(loop[k], loop[(k + 1) % loop.size()]);
    return total;
}

// The stretch of the closed loop `loop` (`total` metres round) from `s` metres to `s + length`, wrapping.
std::vector<Vec3> Stretch(const std::vector<Vec3>& loop, float total, float s, float length) {
    std::vector<Vec3> out;
    const size_t n = loop.size();
    // Brings a start beyond one lap back into the first; `end` may still pass the seam. On a 10
    // metre loop, s = 8 and length = 4 give end = 12, so the result runs from 8 through the first
    // corner to 2 metres into the second lap.
    s = std::fmod(s, total);
    const float end = s + length;
    float d = 0;
    // Three laps bound the walk: the start lies within the first, which leaves at least two laps
    // for the length. A longer stretch simply ends there.
    for (size_t k = 0; k < 3 * n; ++k) {
        const Vec3 a = loop[k % n], b = loop[(k + 1) % n];
        const float seg = FlatDistance(a, b);
        const float d0 = d, d1 = d + seg;
        d = d1;
        // Skips segments that end before the start, and those too short to divide by in the
        // interpolation below.
        if (d1 < s || seg < 1e-6f) continue;
        if (out.empty()) out.push_back(a + (b - a) * ((s - d0) / seg));
        if (d1 >= end) {
            out.push_back(a + (b - a) * ((end - d0) / seg));
            break;
        }
        out.push_back(b);
    }
    return out;
}

// Whether a car's width passes from `a` to `b` without meeting anything but what is on `floorLayer`.
bool Clear(Engine& engine, const Vec3& a, const Vec3& b, int floorLayer) {
    // Casts a grid of parallel rays along the way instead of sweeping a body: 23 lanes 0.2 apart,
    // from -2.2 to 2.2, at two heights, so 46 rays for one call. The limit of 2.21 keeps the last
    // lane in despite rounding in the repeated additions. The heights are world heights, so the
    // ground is taken to lie near y = 0.
    PhysicsWorld& physics = engine.Service<PhysicsWorld>();
    const Vec3 dir = FlatUnit(b - a);
    const float length = FlatDistance(a, b) + 2.5f;  // and the car's front beyond
    static thread_local std::vector<RaycastHit> hits;
    // The car's width and what it cuts off a bend, closer than a lamp post is thick.
    for (float side = -2.2f; side <= 2.21f; side += 0.2f)
        for (float height : {0.4f, 0.9f}) {
            // Starting 2.5 behind `a` covers the car's rear as well. With the 2.5 already in
            // `length`, a 10 metre way is checked over 15 metres.
            const Vec3 from = Vec3(a.x, height, a.z) + Across(dir) * side - dir * 2.5f;
            // Every hit is needed, not just the nearest, because a hit on the floor layer may come
            // before a real obstacle.
            physics.RaycastAll(from, dir, length + 2.5f, hits, kAllLayers, QueryTriggers::Ignore);
            for (const RaycastHit& h : hits)
                if (h.collider.get() && h.collider.get()->object().layer != floorLayer) return false;
        }
    return true;
}

// The loop resampled every half metre, each point moved off whatever boundary is nearer than `inset`
// (its own or another's: a pot beside a wall), as far as the floor allows.
std::vector<Vec3> KeepClear(const NavMesh& nav, const std::vector<Vec3>& loop, float inset) {
    std::vector<Vec3> out;
    const dtNavMeshQuery* query = nav.query();
    const Vec3 extents = nav.searchExtents();
    for (size_t k = 0; k < loop.size(); ++k) {
        const Vec3 a = loop[k], b = loop[(k + 1) % loop.size()];
        // Rounds down, so pieces are never shorter than half a metre unless the edge itself is:
        // 1.2 metres gives 2 steps of 0.6. The edge's end point is left to the next edge, which
        // starts there, so corners are not doubled.
        const int steps = std::max(1, static_cast<int>(FlatDistance(a, b) / 0.5f));
        for (int i = 0; i < steps; ++i) {
            Vec3 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
            dtPolyRef ref = 0;
            float nearest[3], dist = 0, hit[3], normal[3];
            // The point is first tied to a mesh polygon, since the wall search needs one to start
            // from. If either query fails, or no boundary is nearer than `inset`, the point stays
            // as it was.
            if (query && dtStatusSucceed(query->findNearestPoly(&p.x, &extents.x, &nav.filter(), &ref, nearest)) &&
                ref &&
                dtStatusSucceed(query->findDistanceToWall(ref, nearest, inset, &nav.filter(), &dist, hit, normal)) &&
                dist < inset) {
                // The normal points from the wall towards the point, so this backs off by just the
                // missing distance: with an inset of 0.6 and a wall 0.2 away, the point moves 0.4.
                const Vec3 moved = p + FlatUnit(Vec3(normal[0], 0, normal[2])) * (inset - dist);
                Vec3 q;
                // The move counts only if it lands on the mesh within 5 centimetres; otherwise, as
                // in a narrow gap, the original point is kept.
                if (nav.SamplePosition(moved, 0.5f, q) && FlatDistance(moved, q) < 0.05f) p = q;
            }
            out.push_back(p);
        }
    }
    return out;
}

// Whether the first thing straight above `p`'s floor is the sky: not under a roof, not inside a building.
bool OpenSky(Engine& engine, const Vec3& p) {
    // Looks down from 30 above the ground rather than up from the floor. Hitting nothing, or
    // something lower than 0.5, means open sky; a roof would stop the ray higher up.
    RaycastHit hit;
    return !engine.Service<PhysicsWorld>().Raycast(Vec3(p.x, 30, p.z), -kUp, 30, kAllLayers, QueryTriggers::Ignore,
                                                   &hit) ||
           hit.point.y < 0.5f;
}

}  // namespace

// Includes the closing edge from the last corner back to the first.
float Contour::Length() const {
    float total = 0;
    for (size_t i = 0; i < corners.size(); ++i) total += FlatDistance(corners[i], corners[(i + 1) % corners.size()]);
    return total;
}
float WalkLeg::Length() const { return PathLength(path); }
float DriveLeg::Length() const { return PathLength(path); }

const char* Name(DriveKind kind) {
    switch (kind) {
        case DriveKind::AlongEdge: return "along";
        case DriveKind::IntoWall: return "into";
        case DriveKind::IntoArea: return "into area";
    }
    return "?";
}

// Builds the region in four steps: number the shared corners, find the polygon under `start`,
// flood to its neighbours across shared edges, and chain the edges that have no neighbour into
// contours. On false, `out` is left freshly reset; that happens when the mesh is empty, when there
// is no mesh near `start`, or when no polygon holds the point found.
bool ReachableRegion(const NavMesh& nav, const Vec3& start, Region& out) {
    out = {};
    std::vector<int> counts;
    std::vector<Vec3> points;
    nav.PolygonOutlines(counts, points);
    Vec3 onMesh;
    if (counts.empty() || !nav.SamplePosition(start, 2.0f, onMesh)) return false;

    // Polygons share corners exactly; a millimetre grid names them.
    std::map<std::tuple<long, long, long>, int> ids;
    std::vector<Vec3> verts;
    std::vector<std::vector<int>> polys;
    size_t next = 0;
    for (int count : counts) {
        std::vector<int>& poly = polys.emplace_back();
        for (int k = 0; k < count; ++k) {
            const Vec3& p = points[next++];
            const auto key = std::make_tuple(std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000));
            // Only the first corner seen at a grid position is stored; later ones get its number,
            // and that is what lets two polygons be recognised as sharing an edge.
            auto [it, added] = ids.try_emplace(key, static_cast<int>(verts.size()));
            if (added) verts.push_back(p);
            poly.push_back(it->second);
        }
    }
    // The polygons on each edge, keyed with the smaller corner number first, so that 7 to 3 and 3
    // to 7 are the same edge. Two owners mean a passage between polygons, one owner means a
    // boundary.
    std::map<std::pair<int, int>, std::vector<int>> owners;
    for (size_t p = 0; p < polys.size(); ++p)
        for (size_t k = 0; k < polys[p].size(); ++k) {
            const int a = polys[p][k], b = polys[p][(k + 1) % polys[p].size()];
            owners[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(p));
        }

    int first = -1;
    for (size_t p = 0; p < polys.size() && first < 0; ++p) {
        std::vector<Vec3> outline;
        float lo = 1e9f, hi = -1e9f;
        for (int v : polys[p]) {
            outline.push_back(verts[static_cast<size_t>(v)]);
            lo = std::min(lo, verts[static_cast<size_t>(v)].y);
            hi = std::max(hi, verts[static_cast<size_t>(v)].y);
        }
        // The height band tells floors above one another apart, since InsideFlat ignores height.
        if (onMesh.y > lo - 0.5f && onMesh.y < hi + 0.5f && InsideFlat(outline, onMesh)) first = static_cast<int>(p);
    }
    if (first < 0) return false;

    std::vector<bool> reached(polys.size(), false);
    std::vector<int> open{first};
    reached[static_cast<size_t>(first)] = true;
    while (!open.empty()) {
        const int p = open.back();
        open.pop_back();
        const auto& poly = polys[static_cast<size_t>(p)];
        for (size_t k = 0; k < poly.size(); ++k) {
            const int a = poly[k], b = poly[(k + 1) % poly.size()];
            for (int q : owners[{std::min(a, b), std::max(a, b)}])
                if (!reached[static_cast<size_t>(q)]) reached[static_cast<size_t>(q)] = true, open.push_back(q);
        }
    }

    // Boundary edges, each directed so that the floor lies on its Across side.
    struct Edge {
        int from, to;
        bool used = false;
    };
    std::vector<Edge> edges;
    // Indices into `edges` by starting corner, used to find the next edge of a contour. Indices
    // stay valid while `edges` grows, where pointers would not.
    std::multimap<int, size_t> leaving;
    out.min = Vec3(1e9f);
    out.max = Vec3(-1e9f);
    out.lowestFloor = 1e9f;
    for (size_t p = 0; p < polys.size(); ++p) {
        if (!reached[p]) continue;
        // The mean of the corners lies inside a convex polygon, so it shows on which side of each
        // edge the floor is.
        Vec3 centroid(0);
        for (int v : polys[p]) centroid += verts[static_cast<size_t>(v)];
        centroid /= static_cast<float>(polys[p].size());
        for (int v : polys[p]) {
            out.min = glm::min(out.min, verts[static_cast<size_t>(v)]);
            out.max = glm::max(out.max, verts[static_cast<size_t>(v)]);
            out.lowestFloor = std::min(out.lowestFloor, verts[static_cast<size_t>(v)].y);
        }
        for (size_t k = 0; k < polys[p].size(); ++k) {
            int a = polys[p][k], b = polys[p][(k + 1) % polys[p].size()];
            if (owners[{std::min(a, b), std::max(a, b)}].size() != 1) continue;
            const Vec3 va = verts[static_cast<size_t>(a)], vb = verts[static_cast<size_t>(b)];
            // An edge from (0,0,0) to (1,0,0) has its Across side towards positive z; if the
            // polygon lies towards negative z, the ends are swapped. With all edges directed
            // alike, they join end to start.
            if (glm::dot(Flat(centroid - (va + vb) * 0.5f), Across(vb - va)) < 0) std::swap(a, b);
            leaving.emplace(a, edges.size());
            edges.push_back({a, b});
        }
    }

    // Each unused edge starts a new contour, so outer borders and the outlines of holes come out
    // as separate loops.
    for (size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].used) continue;
        Contour c;
        size_t at = e;
        while (true) {
            Edge& edge = edges[at];
            edge.used = true;
            const Vec3 a = verts[static_cast<size_t>(edge.from)], b = verts[static_cast<size_t>(edge.to)];
            c.corners.push_back(a);
            // inward[i] belongs to the edge that leaves corners[i]; WalkLegs depends on this
            // pairing.
            c.inward.push_back(FlatUnit(Across(b - a)));
            bool found = false;
            auto [lo, hi] = leaving.equal_range(edge.to);
            for (auto it = lo; it != hi; ++it)
                if (!edges[it->second].used) {
                    at = it->second;
                    found = true;
                    break;
                }
            // On a closed loop this happens back at the first corner, whose leaving edge is
            // already used. Each turn uses up one edge, so the loop must end.
            if (!found) break;
        }
        out.contours.push_back(std::move(c));
    }
    return true;
}

// Covers each contour with one lap of legs from a random starting point, each leg with its own
// push towards the wall, pace and jumps. Contours with fewer than two corners, or under half a
// metre round once inset, give no legs.
std::vector<WalkLeg> WalkLegs(const Region& region, const NavMesh& nav, uint32_t seed, float inset) {
    std::mt19937 rng(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    std::vector<WalkLeg> legs;
    for (size_t ci = 0; ci < region.contours.size(); ++ci) {
        const Contour& c = region.contours[ci];
        const size_t n = c.corners.size();
        if (n < 2) continue;
        // The loop moved inside, each corner along the mean of its two edges' normals.
        std::vector<Vec3> loop;
        std::vector<Vec3> normal;  // of segment k, from loop[k] to loop[k + 1]
        for (size_t k = 0; k < n; ++k) {
            const Vec3 in = c.inward[(k + n - 1) % n], outN = c.inward[k];
            Vec3 dir = FlatUnit(in + outN);
            // The normals on both sides of a spike cancel out and have no mean direction, so the
            // next edge's normal is used.
            if (glm::length(dir) < 0.5f) dir = outN;
            // Stretches the step so the path ends up `inset` from both edges, not just from the
            // corner: at a right angle the dot product is 0.707, and the corner moves 1.41 times
            // the inset. The floor of 0.5 limits this to twice the inset at sharp corners.
            const float miter = std::max(0.5f, glm::dot(dir, outN));
            Vec3 placed = c.corners[k];
            // Tries smaller insets where the full one leaves the mesh: from 0.6 it goes on to 0.3,
            // 0.15 and 0.075. If none fits, the corner stays on the boundary.
            for (float depth = inset; depth > 0.04f; depth *= 0.5f) {
                const Vec3 p = c.corners[k] + dir * (depth / miter);
                Vec3 q;
                if (nav.SamplePosition(p, 0.5f, q) && FlatDistance(p, q) < 0.05f) {
                    placed = q;
                    break;
                }
            }
            loop.push_back(placed);
            normal.push_back(outN);
        }
        if (chance(0.5f)) {
            // The other way round: segment k of the reversed loop is the old segment n-2-k.
            std::reverse(loop.begin(), loop.end());
            std::vector<Vec3> flipped(n);
            // With n = 4, new segment 0 is old segment 2, and the closing segment 3 stays segment
            // 3. The added n keeps the index from going negative.
            for (size_t k = 0; k < n; ++k) flipped[k] = normal[(2 * n - 2 - k) % n];
            normal = std::move(flipped);
        }
        // Normals stay per corner of the mesh's loop; the path itself is resampled clear of every edge.
        std::vector<float> at{0};
        // Ends with n + 1 entries: the distance to each corner, then the full lap including the
        // closing segment.
        for (size_t k = 0; k < n; ++k) at.push_back(at.back() + FlatDistance(loop[k], loop[(k + 1) % n]));
        const std::vector<Vec3> clear = KeepClear(nav, loop, inset);
        const float total = at.back();
        if (total < 0.5f) continue;
        const float legLength = uniform(6, 12);
        const float start = uniform(0, total);
        for (float s = 0; s < total; s += legLength) {
            WalkLeg leg;
            leg.contour = static_cast<int>(ci);
            const float length = std::min(legLength, total - s) + 1;  // a metre over, so legs overlap at the seams
            // The resampled loop differs in length from `loop`, so the start is carried over as a
            // fraction of a lap: 30 of 40 metres becomes 33 of 44. Stretch wraps starts beyond one
            // lap.
            leg.path = Stretch(clear, ClosedLength(clear), (start + s) / total * ClosedLength(clear), length);
            const float pushAlong = uniform(0.2f, 0.8f) * length;
            leg.pushAt = pushAlong;
            leg.pushSeconds = uniform(0.4f, 1.0f);
            // The normal of the segment the push happens on, tipped a little either way.
            float d = std::fmod(start + s + pushAlong, total);
            // Finds the segment that holds `d`: with at = {0, 3, 7} and d = 5, the first entry
            // above is number 2, so the segment is 1. The min covers a `d` that rounding has put
            // right at the end of the lap.
            const size_t seg = std::min(
                n - 1, static_cast<size_t>(std::upper_bound(at.begin(), at.end(), d) - at.begin()) - 1);
            // The normals point at the floor, so the minus sign turns the push towards the wall.
            leg.push = Turned(-normal[seg], uniform(-35, 35));
            leg.halfPace = chance(0.3f);
            // Truncation gives 0, 1 or 2 jumps, with 2 the rarest, since only draws from 2 to 2.6
            // yield it.
            const int jumps = static_cast<int>(uniform(0, 2.6f));
            for (int j = 0; j < jumps; ++j) leg.jumpsAt.push_back(uniform(0.5f, length));
            std::sort(leg.jumpsAt.begin(), leg.jumpsAt.end());
            legs.push_back(std::move(leg));
        }
    }
    return legs;
}

// Makes two legs per usable road, one along each kerb, then at most one into each wall, then one
// into each area that is found. A missing group or object is passed over. The roads must be
// gathered first, because the later parts need their boxes and their layer.
std::vector<DriveLeg> DriveLegs(Engine& engine, const NavMesh& nav, const std::string& roads, const std::string& walls,
                                const std::vector<std::string>& areas, const Region& region, uint32_t seed,
                                float inset) {
    std::mt19937 rng(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    std::vector<DriveLeg> legs;
    std::vector<std::pair<std::string, Footprint>> roadBoxes;
    int layer = 0;
    if (SceneObject* group = engine.FindByPath(roads))
        for (SceneObject* r : group->children()) {
            Footprint f;
            if (r->activeInHierarchy() && FootprintOf(*r, f) && f.halfWidth > inset * 2) {
                roadBoxes.emplace_back(r->Path(), f);
                // The last road kept sets the layer that Clear treats as floor in every check
                // below; with no road kept it stays 0.
                layer = r->layer;
            }
        }
    const float trim = 4;  // off the road's ends, where it meets the road across
    for (const auto& [name, f] : roadBoxes)
        for (float side : {-1.0f, 1.0f}) {
            DriveLeg leg;
            leg.kind = DriveKind::AlongEdge;
            leg.what = name + (side < 0 ? " (one kerb)" : " (other kerb)");
            const float sign = chance(0.5f) ? 1.0f : -1.0f;
            const Vec3 dir = f.along * sign;
            // Moves the line from the road's middle to `inset` short of the kerb on this side.
            const Vec3 edge = f.across * side * (f.halfWidth - inset);
            const Vec3 a = f.centre - dir * (f.halfLength - trim) + edge;
            const float length = 2 * (f.halfLength - trim);
            leg.speed = uniform(7, 12);
            leg.path.push_back(a);
            // The draw comes before the length test, so a short road uses up the same draw as a
            // long one.
            if (chance(0.6f) && length > 40) {
                // Over the kerb onto the pavement and back down, where nothing stands in the way.
                const Vec3 out = f.across * side * (inset + 2.5f);
                for (int attempt = 0; attempt < 6 && leg.swerveAt < 0; ++attempt) {
                    // Leaves 10 metres of straight driving before the swerve, and at least 9 after
                    // it, since the swerve itself takes 16.
                    const float at = uniform(10, length - 25);
                    const std::vector<Vec3> swerve = {a + dir * at, a + dir * (at + 6) + out, a + dir * (at + 10) + out,
                                                      a + dir * (at + 16)};
                    bool clear = true;
                    for (size_t i = 0; i + 1 < swerve.size() && clear; ++i)
                        clear = Clear(engine, swerve[i], swerve[i + 1], layer);
                    // and the stretch it takes to settle back on its line
                    clear = clear && Clear(engine, swerve.back(), swerve.back() + dir * 12.0f, layer);
                    if (!clear) continue;
                    leg.swerveAt = at;
                    leg.path.insert(leg.path.end(), swerve.begin(), swerve.end());
                }
            }
            leg.path.push_back(a + dir * length);
            legs.push_back(std::move(leg));
        }
    const Vec3 middle = (region.min + region.max) * 0.5f;
    if (SceneObject* group = engine.FindByPath(walls))
        for (SceneObject* w : group->children()) {
            Footprint f;
            if (!w->activeInHierarchy() || !FootprintOf(*w, f)) continue;
            Vec3 facing = f.across;
            // A box does not tell which of its long sides faces the floor, so the one towards the
            // middle of the region is chosen.
            if (glm::dot(Flat(middle - f.centre), facing) < 0) facing = -facing;
            // A run-up on open floor with nothing between it and the wall.
            for (int attempt = 0; attempt < 20; ++attempt) {
                // Staying within 80 percent of the half length keeps the impact away from the
                // wall's ends.
                const Vec3 hit = Flat(f.centre + f.along * uniform(-0.8f, 0.8f) * f.halfLength + facing * f.halfWidth);
                const Vec3 back = Turned(facing, uniform(-40, 40));
                Vec3 from = hit + back * 25.0f, onMesh;
                // Keeps the start within the region's bounds. This can shorten or bend the run-up,
                // so the way is checked from the clamped point rather than along `back`.
                from.x = std::clamp(from.x, region.min.x + 3, region.max.x - 3);
                from.z = std::clamp(from.z, region.min.z + 3, region.max.z - 3);
                // The mesh lookup must come first, because it fills `onMesh` for the distance
                // test; it also spares the many rays of Clear for starts off the floor. Clear
                // looks 2.5 beyond its end, so stopping 3.5 short keeps a head-on run from
                // counting the wall itself as an obstacle.
                if (!nav.SamplePosition(from, 0.5f, onMesh) || FlatDistance(onMesh, from) > 0.3f ||
                    !OpenSky(engine, from) || !Clear(engine, from, hit + back * 3.5f, layer))
                    continue;
                DriveLeg leg;
                leg.kind = DriveKind::IntoWall;
                leg.what = w->Path();
                leg.speed = uniform(8, 12);
                // The last point lies 3 metres past the impact, so a car that follows the path
                // keeps steering into the wall.
                leg.path = {from, hit, hit - back * 3.0f};
                legs.push_back(std::move(leg));
                break;
            }
        }
    for (const std::string& area : areas) {
        SceneObject* a = engine.FindByPath(area);
        if (!a || roadBoxes.empty()) continue;
        const Vec3 target = a->transform().position();
        Vec3 nearest(0);
        float best = 1e9f;
        for (const auto& [name, f] : roadBoxes) {
            const Vec3 rel = Flat(target - f.centre);
            // Clamping in the road's own axes gives the road point closest to the target, held 2
            // metres in from the edges.
            const float u = std::clamp(glm::dot(rel, f.along), -f.halfLength + 2, f.halfLength - 2);
            const float v = std::clamp(glm::dot(rel, f.across), -f.halfWidth + 2, f.halfWidth - 2);
            const Vec3 p = f.centre + f.along * u + f.across * v;
            if (FlatDistance(p, target) < best) best = FlatDistance(p, target), nearest = p;
        }
        const Vec3 dir = Turned(FlatUnit(target - nearest), uniform(-20, 20));
        DriveLeg leg;
        leg.kind = DriveKind::IntoArea;
        leg.what = a->Path();
        leg.speed = uniform(6, 10);
        // Starts 12 metres before the road point and ends 5 past the target's distance: for an
        // area 8 metres off, the path runs 13 beyond the road point.
        leg.path = {nearest - dir * 12.0f, nearest, nearest + dir * (best + 5)};
        legs.push_back(std::move(leg));
    }
    return legs;
}

// Projects `p` onto the `window` segments starting at `from`, returns the metres along the path to
// the closest point and moves `from` to its segment. The window keeps a path that passes close to
// itself from jumping ahead, and earlier segments are never reconsidered. On the path (0,0),
// (10,0), (10,10), the point (11,4) is nearest to the second segment and gives 14. With no usable
// segment in the window the result is 0 and `from` stays.
float Progress(const std::vector<Vec3>& path, const Vec3& p, size_t& from, size_t window) {
    float bestDistance = 1e9f, bestAlong = 0, along = 0;
    size_t bestSegment = from;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = Flat(path[i]), b = Flat(path[i + 1]);
        const float seg = glm::length(b - a);
        if (i >= from && i < from + window && seg > 1e-6f) {
            const float t = std::clamp(glm::dot(Flat(p) - a, b - a) / (seg * seg), 0.0f, 1.0f);
            const float d = glm::length(Flat(p) - (a + (b - a) * t));
            if (d < bestDistance) bestDistance = d, bestAlong = along + t * seg, bestSegment = i;
        }
        // Segments outside the window still count here, so the result is measured from the start
        // of the path.
        along += seg;
    }
    from = bestSegment;
    return bestAlong;
}

// The point `s` metres along the path, with its height interpolated too. With segments of 3 and 4
// metres, s = 5 leaves 2 for the second and gives its midpoint. A negative `s` gives the start,
// one past the end gives the last point, and an empty path gives the origin.
Vec3 PointAt(const std::vector<Vec3>& path, float s) {
    if (path.empty()) return Vec3(0);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const float seg = FlatDistance(path[i], path[i + 1]);
        if (s <= seg) return path[i] + (path[i + 1] - path[i]) * (seg > 1e-6f ? std::max(0.0f, s) / seg : 0.0f);
        s -= seg;
    }
    return path.back();
}

}  // namespace kh::route
