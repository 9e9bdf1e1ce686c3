// Registration of the camera rig scripts.
#include "game/world/CameraManager.h"
#include "game/world/CameraShaker.h"
#include "game/world/CameraUpdateChanger.h"
#include "game/world/WorldTypes.h"

namespace kh {

// Registers the camera scripts by name, after the virtual camera types. If CameraManager is
// already known it returns, so a repeated call adds nothing.
void RegisterCameraTypes(TypeRegistry& r) {
    if (r.Find("CameraManager")) return;
    RegisterVirtualCameraTypes(r);
    r.Add<CameraManager, Script>("CameraManager");
    r.Add<CameraShaker, Script>("CameraShaker");
    r.Add<CameraUpdateChanger, Script>("CameraUpdateChanger");
}

}  // namespace kh
