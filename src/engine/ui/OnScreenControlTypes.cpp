// Registration of the on-screen stick, buttons and axis keys.
#include "engine/ui/OnScreenControlTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "engine/ui/OnScreenAxisButton.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/ThumbSize.h"

namespace kh {

void OnScreenControlTypes::Register(TypeRegistrar& r) {
    r.Add<OnScreenStick, UIBehaviour>();
    r.Add<OnScreenButton, UIBehaviour>();
    r.Add<OnScreenAxisButton, UIBehaviour>();
    r.Add<ThumbSize, UIBehaviour>();
}

}  // namespace kh
