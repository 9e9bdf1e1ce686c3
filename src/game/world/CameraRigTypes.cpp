// Registration of the camera rig scripts.
#include "game/world/CameraRigTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/CameraManager.h"
#include "game/world/CameraShaker.h"
#include "game/world/CameraUpdateChanger.h"

namespace kh {

void CameraRigTypes::Register(TypeRegistrar& r) {
    r.Add<CameraManager, Script>();
    r.Add<CameraShaker, Script>();
    r.Add<CameraUpdateChanger, Script>();
}

}  // namespace kh
