// Registration of the camera focus.
#include "platform/VirtualCamera.h"
#include "world/CameraFocus.h"
#include "world/WorldTypes.h"

namespace kh {

void RegisterFocusTypes(TypeRegistry& r) {
    if (r.Find<CameraFocus>()) return;
    RegisterVirtualCameraTypes(r);  // the blend record its fields use; does nothing when already there
    r.Add<CameraFocus, Script>("CameraFocus");
}

}  // namespace kh
