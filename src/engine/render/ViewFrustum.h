// The six planes of what a camera's view-projection matrix can see, for skipping what lies wholly outside.
#pragma once
#include "engine/base/Math.h"

namespace kh {

class ViewFrustum {
public:
    // From a GL view-projection matrix (clip space -w..w on every axis).
    explicit ViewFrustum(const Mat4& viewProj);

    // False only when the sphere is wholly outside one of the planes, so whatever it bounds draws no pixel.
    // Conservative: a sphere near a corner may pass though it is out of view.
    bool MayShow(const Vec3& centre, float radius) const;

private:
    Vec4 planes_[6];  // inward unit normal and distance: n.p + d >= 0 inside
};

}  // namespace kh
