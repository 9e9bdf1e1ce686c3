// Seeded routes along the edges of a place's walkable world, derived from the place itself: the
// boundary of the navigation mesh the father can reach on foot, and the family car's roads and walls.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace kh {

class Engine;
class NavMesh;
class SceneObject;

namespace route {

// A closed loop of the mesh's boundary: corner i to corner i+1 is edge i, with `inward` pointing
// from that edge into the walkable side (flat, unit length).
struct Contour {
    std::vector<Vec3> corners;
    std::vector<Vec3> inward;
    float Length() const;
};

// The boundary loops of the mesh region connected to `start` (floors he cannot walk to, such as a
// roof, are left out), and the region's extent. False when `start` is not on the mesh.
struct Region {
    std::vector<Contour> contours;
    Vec3 min{0}, max{0};
    float lowestFloor = 0;
};
bool ReachableRegion(const NavMesh& nav, const Vec3& start, Region& out);

// One stretch of a walking route: he is put at `path[0]` facing along it, follows `path`, and once
// `pushAt` metres along it leans into the wall (`push`, outward) for `pushSeconds`.
struct WalkLeg {
    int contour = 0;
    std::vector<Vec3> path;
    float pushAt = 0, pushSeconds = 0;
    Vec3 push{0};
    bool halfPace = false;       // the Run toggle pressed at the start
    std::vector<float> jumpsAt;  // metres along the path where Jump is pressed
    float Length() const;
};

// Legs that together follow every contour end to end, `inset` metres inside the boundary (less where
// the floor is narrower). The seed picks where each loop starts, which way round, the legs' lengths,
// the pushes, the pace and the jumps.
std::vector<WalkLeg> WalkLegs(const Region& region, const NavMesh& nav, uint32_t seed, float inset);

enum class DriveKind { AlongEdge, IntoWall, IntoArea };
const char* Name(DriveKind kind);

// One stretch of a driving route: the car starts at `path[0]` facing along it at `speed` and steers
// along `path`; into a wall or an area it keeps the throttle down to the path's end and beyond.
struct DriveLeg {
    DriveKind kind = DriveKind::AlongEdge;
    std::string what;  // the road, wall or area, for the failure log
    std::vector<Vec3> path;
    float speed = 10;
    float swerveAt = -1;  // metres along the path where it swerves across the edge and back; < 0: none
    float Length() const;
};

// Along both long edges of every road box under `roads` (the kerbs), `inset` metres in from the
// edge; into every wall under `walls` from a clear run-up on the mesh; and into each area object (its
// centre) from the nearest road. The seed picks directions, speeds, angles and swerves.
std::vector<DriveLeg> DriveLegs(Engine& engine, const NavMesh& nav, const std::string& roads, const std::string& walls,
                                const std::vector<std::string>& areas, const Region& region, uint32_t seed,
                                float inset);

// Where along `path` the point nearest to `p` (flat) lies, in metres from its start, searching the
// `window` segments from segment `from` on; `from` moves to the segment found.
float Progress(const std::vector<Vec3>& path, const Vec3& p, size_t& from, size_t window = 5);
// The point `s` metres along `path` (clamped to its ends).
Vec3 PointAt(const std::vector<Vec3>& path, float s);

}  // namespace route
}  // namespace kh
