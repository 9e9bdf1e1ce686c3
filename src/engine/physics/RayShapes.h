// Exact ray tests against the solid shapes, in the shape's own frame. Bullet's iterative ray test
// stops short of curved surfaces and rounds box edges by the collision margin; these do not.
#pragma once
#include <LinearMath/btTransform.h>

namespace kh {

// Where a ray from `from` to `to` enters a shape: the fraction along it (0 to 1) and the outward
// normal in world space. A ray that starts inside the shape does not hit it.
struct RayShapeHit {
    float fraction = 1;
    btVector3 normal{0, 0, 0};
};

// A box of half extents `half` centred on `pose`. Only entries before `maxFraction` count.
bool RayBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
            float maxFraction, RayShapeHit& hit);

}  // namespace kh
