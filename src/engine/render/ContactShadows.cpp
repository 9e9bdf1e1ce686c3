// Placing the contact shadows, and when to look for the ground again.
#include "engine/render/ContactShadows.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"

namespace kh {

namespace {

constexpr float kLift = 0.04f;     // above the ground, clear of the thin floor slabs laid on it
constexpr float kSoftEdge = 0.3f;  // the disc reaches this far past a large caster's footprint, fading out
// Casters smaller than this each way get a smaller halo and a fainter disc: a figure's feet, legs and
// body each cast one, and at full strength the overlapping discs would pool into a blot.
constexpr float kFullSizeHalf = 0.4f;
constexpr float kStrength = 0.5f;     // the darkness under a caster that touches the ground
constexpr float kProbeDrop = 50.0f;   // how far below a caster to look for ground
constexpr float kProbeStart = 0.05f;  // how far above its bottom to look from

// The unscaled shape's half size about its centre.
Vec3 HalfExtent(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Capsule:
        case PrimitiveShape::Cylinder: return {0.5f, 1.0f, 0.5f};
        case PrimitiveShape::Plane: return {5.0f, 0.0f, 5.0f};
        case PrimitiveShape::Box:
        case PrimitiveShape::Sphere: break;
    }
    return {0.5f, 0.5f, 0.5f};
}

}  // namespace

void ContactShadows::Bounds(PrimitiveShape shape, const Mat4& model, Vec3& min, Vec3& max) {
    const Vec3 h = HalfExtent(shape);
    // The box's half size along each world axis: its half extents through the absolute matrix.
    Vec3 world(0);
    for (int axis = 0; axis < 3; ++axis) world += glm::abs(Vec3(model[axis])) * h[axis];
    const Vec3 centre(model[3]);
    min = centre - world;
    max = centre + world;
}

bool ContactShadows::Place(PrimitiveShape shape, const Mat4& model, float groundY, Blob& out) {
    if (shape == PrimitiveShape::Plane) return false;
    Vec3 lo, hi;
    Bounds(shape, model, lo, hi);
    const float halfX = 0.5f * (hi.x - lo.x), halfZ = 0.5f * (hi.z - lo.z);
    if (!(halfX <= kMaxHalfFootprint && halfZ <= kMaxHalfFootprint)) return false;  // also NaN
    if (hi.y - lo.y < kMinHeight) return false;
    const float height = lo.y - groundY;
    // Sunk well into the ground it is part of it (or the probe went through it).
    if (height < -0.5f * (hi.y - lo.y) || height >= kFadeHeight) return false;
    const float rise = std::clamp(height / kFadeHeight, 0.0f, 1.0f);
    // Higher up, the shadow spreads and fades, as one from a soft sky would.
    const float spread = 1.0f + 0.35f * rise;
    const float size = std::clamp(std::max(halfX, halfZ) / kFullSizeHalf, 0.3f, 1.0f);
    out.centre = Vec3(0.5f * (lo.x + hi.x), groundY + kLift, 0.5f * (lo.z + hi.z));
    out.halfX = halfX * spread + kSoftEdge * size;
    out.halfZ = halfZ * spread + kSoftEdge * size;
    out.strength = kStrength * size * (1.0f - rise) * (1.0f - rise);
    return out.strength > 0.01f;
}

void ContactShadows::Update(const std::vector<PrimitiveMesh*>& meshes, int frame, const Vec3& eye, float maxDistance) {
    blobs_.clear();
    if (!probe_) return;
    int index = 0;
    for (PrimitiveMesh* m : meshes) {
        ++index;
        if (!m->castShadows || m->shape == PrimitiveShape::Plane) continue;
        const SceneObject& object = m->object();
        if (!object.activeInHierarchy()) continue;
        const Transform& t = object.transform();
        if (glm::distance(t.position(), eye) > maxDistance) continue;
        const Mat4 model = t.localToWorld();
        PrimitiveMesh::GroundProbe& g = m->groundProbe;
        const bool moved = g.poseVersion != t.poseVersion();
        const int since = frame - g.frame;
        if (!g.probed || since < 0 || (moved && since >= kMovingProbeFrames) || since >= kStillProbeFrames) {
            Vec3 lo, hi;
            Bounds(m->shape, model, lo, hi);
            // From just above the caster's bottom, so what it rests on is found and not what it
            // overlaps (a tree's crown on its trunk).
            const Vec3 from(0.5f * (lo.x + hi.x), lo.y + kProbeStart, 0.5f * (lo.z + hi.z));
            float y = 0;
            g.found = probe_(object, from, kProbeDrop, y);
            g.groundY = y;
            g.poseVersion = t.poseVersion();
            // Spread the still casters' probes over the frames rather than all on one.
            g.frame = g.probed ? frame : frame - index % kStillProbeFrames;
            g.probed = true;
        }
        if (!g.found) continue;
        Blob blob;
        if (Place(m->shape, model, g.groundY, blob)) blobs_.push_back(blob);
    }
}

}  // namespace kh
