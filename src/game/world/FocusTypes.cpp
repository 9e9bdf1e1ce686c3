// Registration of the camera focus.
#include "game/world/FocusTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/CameraFocus.h"

namespace kh {

void FocusTypes::Register(TypeRegistrar& r) { r.Add<CameraFocus, Script>(); }

}  // namespace kh
