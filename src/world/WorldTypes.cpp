// Registration of the world scripts.
#include "world/WorldTypes.h"

namespace kh {

void RegisterWorldTypes(TypeRegistry& r) {
    RegisterCameraTypes(r);
    RegisterFocusTypes(r);
    RegisterDialogueTypes(r);
    RegisterCutsceneTypes(r);
}

}  // namespace kh
