// Slab test: the ray is clipped by the three pairs of face planes in the box's frame; it hits
// when it enters all three slabs before it leaves any of them.
#include "engine/physics/RayShapes.h"

#include <limits>

namespace kh {

bool RayBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
            float maxFraction, RayShapeHit& hit) {
    const btVector3 origin = pose.invXform(from);
    const btVector3 delta = pose.getBasis().transpose() * (to - from);
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i], d = delta[i], h = half[i];
        if (d == 0) {
            if (o < -h || o > h) return false;  // parallel to the slab and outside it
            continue;
        }
        float near = (-h - o) / d, far = (h - o) / d;
        if (near > far) std::swap(near, far);
        if (near > enter) {
            enter = near;
            axis = i;
        }
        if (far < leave) leave = far;
        if (enter > leave) return false;
    }
    if (axis < 0 || enter < 0 || enter >= maxFraction) return false;
    btVector3 local(0, 0, 0);
    local[axis] = delta[axis] > 0 ? -1.0f : 1.0f;
    hit.fraction = enter;
    hit.normal = pose.getBasis() * local;
    return true;
}

}  // namespace kh
