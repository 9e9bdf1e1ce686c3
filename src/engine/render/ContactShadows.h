// Soft contact shadows: a dark disc on the ground under each primitive that casts shadows, sized
// from its bounds and fading as it rises. Cheaper than a shadow map and enough to seat characters
// and props on the floor. The ground is found by a probe (a ray cast down, given by whoever owns
// the physics), asked again only when a caster has moved and not more often than a few frames.
#pragma once
#include <functional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/PrimitiveMesh.h"

namespace kh {

class SceneObject;

class ContactShadows {
public:
    struct Blob {
        Vec3 centre{0};              // on the ground, just above it
        float halfX = 0, halfZ = 0;  // the disc's half size along world X and Z
        float strength = 0;          // how dark its middle is, 0 to 1
    };
    // The height of the ground below `from` within `maxDrop`, not counting `caster`'s own colliders
    // nor one the ray starts inside; false when there is none.
    using GroundProbe = std::function<bool(const SceneObject& caster, const Vec3& from, float maxDrop, float& groundY)>;

    // The shadows of casters this high above the ground or higher fade to nothing.
    static constexpr float kFadeHeight = 4.0f;
    // Wider than this each way (floors, long walls, the ground) casts none: a disc would only smudge it.
    static constexpr float kMaxHalfFootprint = 2.5f;
    // Thinner than this (slabs, rugs) casts none: it lies on the ground already.
    static constexpr float kMinHeight = 0.06f;
    // A moved caster probes again after this many frames at the soonest; a still one after kStillProbeFrames,
    // in case what it stands on moved.
    static constexpr int kMovingProbeFrames = 4;
    static constexpr int kStillProbeFrames = 60;

    ContactShadows() { blobs_.reserve(256); }

    void SetGroundProbe(GroundProbe probe) { probe_ = std::move(probe); }

    // This frame's discs for the enabled meshes within `maxDistance` of `eye`.
    void Update(const std::vector<PrimitiveMesh*>& meshes, int frame, const Vec3& eye, float maxDistance);
    const std::vector<Blob>& blobs() const { return blobs_; }

    // The disc a `shape` placed by `model` casts on ground at `groundY`; false when it casts none
    // (a plane, too wide, too flat, sunk into the ground or too high above it).
    static bool Place(PrimitiveShape shape, const Mat4& model, float groundY, Blob& out);
    // The world-space box around a shape placed by `model`.
    static void Bounds(PrimitiveShape shape, const Mat4& model, Vec3& min, Vec3& max);

private:
    GroundProbe probe_;
    std::vector<Blob> blobs_;  // kept from frame to frame so updating does not allocate
};

}  // namespace kh
