// The car's chase rig.
#include "engine/camera/VehicleCamera.h"

#include <cmath>

#include "engine/camera/VirtualCamera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

// Stamping the time before the snap keeps time spent disabled out of the damping: the next CatchUp
// measures only from here.
void VehicleCamera::OnEnable() {
    followedAt_ = engine().time().time;
    Follow(0, true);
    // Found once here, so the camera never looks for its rig frame by frame.
    if (VirtualCamera* cam = object().GetComponent<VirtualCamera>()) cam->rig_ = Ref<VehicleCamera>(this);
}

// The link is cleared only if it still names this rig, so disabling one rig cannot cut off another
// that has since taken its place.
void VehicleCamera::OnDisable() {
    if (VirtualCamera* cam = object().GetComponent<VirtualCamera>(); cam && cam->rig_.get() == this) cam->rig_.Reset();
}

void VehicleCamera::CatchUp() {
    const double now = engine().time().time;
    const auto dt = static_cast<float>(now - followedAt_);
    if (!(dt > 0)) return;
    followedAt_ = now;
    Follow(dt, false);
}

void VehicleCamera::Follow(float dt, bool snap) {
    SceneObject* car = target.get();
    if (!car) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const Transform& carPose = car->transform();
    Vec3 heading = carPose.forward();
    heading.y = 0;
    const float len = glm::length(heading);
    // With the height removed, a car pointing straight up or down has no heading left to
    // normalise, so a fixed one stands in.
    heading = len > 1e-6f ? heading / len : kForward;
    const Vec3 wantedPosition = carPose.position() - heading * distance + Vec3(0, height, 0);
    const Vec3 aim = carPose.position() + heading * lookAhead;

    Transform& self = transform();
    // Exponential catch-up: the same path whatever the frame rate.
    auto follow = [&](float damping) { return snap || damping <= 0 ? 1.0f : 1.0f - std::exp(-damping * dt); };
    // With damping 4 and dt 0.1 this closes 1 - e^-0.4, about 33% of the gap; two steps of 0.05
    // close the same share.
    const Vec3 position = glm::mix(self.position(), wantedPosition, follow(positionDamping));
    self.SetPosition(position);
    // Aimed from the damped position, not the wanted one, so the view is worked out from where the
    // rig really is while it lags.
    const Vec3 dir = aim - position;
    if (glm::length(dir) > 1e-4f) {
        const Quat wanted = glm::normalize(glm::quatLookAtLH(glm::normalize(dir), kUp));
        self.SetRotation(glm::normalize(glm::slerp(self.rotation(), wanted, follow(rotationDamping))));
    }
}

}  // namespace kh
