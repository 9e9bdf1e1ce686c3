// Registration of every game type with the type registry.
#include "core/GameTypes.h"

#include "ads/NativeAdsController.h"
#include "core/DataManager.h"
#include "core/ControllerInputManager.h"
#include "core/Fading.h"
#include "core/GameManager.h"
#include "core/GroundMechanics.h"
#include "core/LookAtIKHandler.h"
#include "platform/Animator.h"
#include "platform/CanvasGroup.h"
#include "platform/IK.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Text.h"
#include "platform/TypeRegistry.h"

namespace kh {

void RegisterGameTypes(TypeRegistry& r) {
    // Engine-side components that scenes use.
    RegisterPhysicsTypes(r);
    RegisterAnimatorTypes(r);
    RegisterIKTypes(r);
    RegisterInputTypes(r);
    r.Add<Text, Component>("Text");
    r.Add<CanvasGroup, Component>("CanvasGroup");

    // Save data.
    r.Add<DataManager, Script>("DataManager");

    // The gameplay hub, the fader and movement.
    r.Enum<FadingMode>("FadingMode", {{"FadeOut", 0}, {"FadeIn", 1}});
    r.Add<GameManager, Script>("GameManager");
    r.Add<Fading, Script>("Fading");
    r.Add<GroundMechanics, Script>("GroundMechanics");
    r.Add<ControllerInputManager, Script>("ControllerInputManager");
    r.Add<LookAtIKHandler, Script>("LookAtIKHandler");

    // Advertising.
    r.Add<NativeAdsController, Script>("NativeAdsController");
}

void UseGameTypes() { AddRegistryFiller(&RegisterGameTypes); }

}  // namespace kh
