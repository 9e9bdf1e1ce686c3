// Registration of the camera rig scripts.
#include "world/CameraManager.h"
#include "world/CameraShaker.h"
#include "world/CameraUpdateChanger.h"
#include "world/WorldTypes.h"

namespace kh {

// Adds the camera scripts to the registry once: a CameraManager entry makes it return at once, and
// the virtual camera types go in before the scripts.
void RegisterCameraTypes(TypeRegistry& r) {
    if (r.Find("CameraManager")) return;
    RegisterVirtualCameraTypes(r);
    r.Add<CameraManager, Script>("CameraManager");
    r.Add<CameraShaker, Script>("CameraShaker");
    r.Add<CameraUpdateChanger, Script>("CameraUpdateChanger");
}

}  // namespace kh
