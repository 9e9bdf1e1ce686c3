// The result of one route query: how far it got and the corner points from start to end.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

namespace kh {

// Complete: the route reaches the asked end. Partial: it ends at the reachable point nearest to it.
// Invalid: no route at all (no mesh, or a point far from any walkable surface).
enum class NavMeshPathStatus : int32_t { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

class NavMeshPath {
public:
    static constexpr int kMaxCorners = 256;

    NavMeshPath() { corners.reserve(kMaxCorners); }

    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    // Start first, end last; capacity is kept between queries so a query never allocates.
    std::vector<Vec3> corners;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

}  // namespace kh
