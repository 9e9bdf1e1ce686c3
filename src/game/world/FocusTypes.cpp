// Registration of the camera focus.
#include "engine/camera/VirtualCamera.h"
#include "game/world/CameraFocus.h"
#include "game/world/WorldTypes.h"

namespace kh {

void RegisterFocusTypes(TypeRegistry& r) {
    if (r.Find<CameraFocus>()) return;
    RegisterVirtualCameraTypes(r);  // the blend record its fields use; does nothing when already there
    r.Add<CameraFocus, Script>("CameraFocus");
}

}  // namespace kh
