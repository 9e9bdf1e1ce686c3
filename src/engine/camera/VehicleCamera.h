// The car's chase rig: while enabled, keeps its object behind and above the car, looking ahead of it.
#pragma once
#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class SceneObject;

// Put it on the car's virtual camera: the brain shows that camera, this moves it. Disabled, the
// camera stays where it was left.
class VehicleCamera : public Component {
public:
    Ref<SceneObject> target;    // the car
    float distance = 7;         // behind the car, along its heading
    float height = 2.6f;        // above the car's origin
    float lookAhead = 3;        // the camera aims this far in front of the car
    float positionDamping = 4;  // 1/s: how quickly it catches up (0 snaps)
    float rotationDamping = 6;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override { CatchUp(); }

    // Moves the rig over the time since it last moved; a second call in the same frame does nothing.
    // The camera on its object calls it before giving the brain its pose, so the brain never shows
    // where the rig was a frame ago, whichever of the two runs its late hook first.
    void CatchUp();
    // Moves the rig `dt` seconds toward its place behind the target; snaps when `snap`.
    void Follow(float dt, bool snap);

    static void Reflect(TypeBuilder<VehicleCamera>& t) {
        t.field("target", &VehicleCamera::target)
            .field("distance", &VehicleCamera::distance)
            .field("height", &VehicleCamera::height)
            .field("lookAhead", &VehicleCamera::lookAhead)
            .field("positionDamping", &VehicleCamera::positionDamping)
            .field("rotationDamping", &VehicleCamera::rotationDamping);
    }

private:
    double followedAt_ = 0;  // scaled time the rig last moved to
};

}  // namespace kh
