// The planes from the rows of the view-projection matrix: inside is -w <= x, y, z <= w.
#include "engine/render/ViewFrustum.h"

namespace kh {

ViewFrustum::ViewFrustum(const Mat4& m) {
    const glm::mat4 t = glm::transpose(m);  // its columns are m's rows
    const Vec4 rows[4] = {t[0], t[1], t[2], t[3]};
    for (int axis = 0; axis < 3; ++axis) {
        planes_[2 * axis] = rows[3] + rows[axis];
        planes_[2 * axis + 1] = rows[3] - rows[axis];
    }
    for (Vec4& p : planes_) {
        const float length = glm::length(Vec3(p));
        if (length > 0) p /= length;
    }
}

bool ViewFrustum::MayShow(const Vec3& centre, float radius) const {
    // A little slack so rounding never drops an object that touches the edge of the view.
    const float slack = radius * 1e-3f + 1e-3f;
    for (const Vec4& p : planes_)
        if (glm::dot(Vec3(p), centre) + p.w < -(radius + slack)) return false;
    return true;
}

}  // namespace kh
