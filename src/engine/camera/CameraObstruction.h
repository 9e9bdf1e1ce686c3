// Keeps a camera out of the scenery. The camera module knows no physics, so the game supplies one.
#pragma once
#include "engine/base/Math.h"

namespace kh {

class CameraObstruction {
public:
    virtual ~CameraObstruction() = default;
    // Where a camera that wants to sit at `wanted`, looking at `aim`, may sit: `wanted` when the
    // line between them is clear, otherwise a point on that line in front of whatever blocks it.
    virtual Vec3 ClearView(const Vec3& aim, const Vec3& wanted, float dt) = 0;
};

}  // namespace kh
