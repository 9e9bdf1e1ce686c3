// Registration of the virtual cameras, the brain, the chase camera, their records and enums.
#include "engine/camera/VirtualCameraTypes.h"

#include "engine/camera/VehicleCamera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/SceneObject.h"

namespace kh {

void VirtualCameraTypes::Register(TypeRegistrar& r) {
    r.Enum<CameraBlendStyle>({{"Cut", 0}, {"EaseInOut", 1}, {"Linear", 2}, {"Custom", 3}});
    r.Enum<CameraUpdateMethod>({{"PhysicsStep", 0}, {"LateFrame", 1}, {"Automatic", 2}});
    r.Record<CameraBlend>();
    r.Record<CameraAxis>();
    r.Record<CameraNoise>();
    r.Record<OrbitRig>();
    r.Add<VirtualCamera, Component>();
    r.Add<OrbitCamera, VirtualCamera>();
    r.Add<CameraBrain, Component>();
    r.Add<VehicleCamera, Component>();
}

}  // namespace kh
