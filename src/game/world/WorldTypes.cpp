// Registration of the world scripts.
#include "game/world/WorldTypes.h"

#include "game/world/PanelSlide.h"

namespace kh {

void RegisterWorldTypes(TypeRegistry& r) {
    RegisterCameraTypes(r);
    RegisterFocusTypes(r);
    RegisterDialogueTypes(r);
    RegisterCutsceneTypes(r);
    if (!r.Find("PanelSlide")) r.Add<PanelSlide, Script>("PanelSlide");
}

}  // namespace kh
