// Registration of Camera.
#include "engine/camera/CameraTypes.h"

#include "engine/camera/Camera.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void CameraTypes::Register(TypeRegistrar& r) { r.Add<Camera, Component>(); }

}  // namespace kh
