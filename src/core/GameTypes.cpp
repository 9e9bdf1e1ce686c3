// Registration of every game type with the type registry.
#include "core/GameTypes.h"

#include "activities/ActivityTypes.h"
#include "activities/LevelSelectionTypes.h"
#include "activities/RelayTypes.h"
#include "ads/NativeAdsController.h"
#include "audio/AudioMNGR.h"
#include "core/DataManager.h"
#include "core/ControllerInputManager.h"
#include "core/Fading.h"
#include "core/GameManager.h"
#include "core/GroundMechanics.h"
#include "core/LookAtIKHandler.h"
#include "core/SceneFlowTypes.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/IK.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/PlayableDirector.h"
#include "platform/OnScreenControls.h"
#include "platform/Physics.h"
#include "platform/PrimitiveMesh.h"
#include "platform/UI.h"
#include "platform/VirtualCamera.h"
#include "platform/TypeRegistry.h"
#include "world/WorldTypes.h"

namespace kh {

// Fills a type registry with the components and scripts that scenes can use, engine side first and
// game scripts after. The activity, relay and scene-flow groups check for themselves whether they
// are already present, but the direct Add calls here have no such check. The second type given to
// Add is the base under which the type is entered, such as Component, Script or UIBehaviour.
void RegisterGameTypes(TypeRegistry& r) {
    // Engine-side components that scenes use.
    RegisterPhysicsTypes(r);
    RegisterAnimatorTypes(r);
    RegisterIKTypes(r);
    RegisterInputTypes(r);
    // Has to stay ahead of RegisterRelayTypes below: the relays' Button and RichText fields get
    // their names from the UI types.
    RegisterUITypes(r);
    RegisterAudioTypes(r);
    RegisterTimelineTypes(r);
    r.Add<ParticleSystem, Component>("ParticleSystem");
    r.Enum<PrimitiveShape>("PrimitiveShape", {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}});
    r.Add<PrimitiveMesh, Component>("PrimitiveMesh");
    r.Add<Camera, Component>("Camera");
    RegisterVirtualCameraTypes(r);
    RegisterLineRendererTypes(r);
    r.Add<OnScreenStick, UIBehaviour>("OnScreenStick");
    r.Add<OnScreenButton, UIBehaviour>("OnScreenButton");

    // Save data.
    r.Add<DataManager, Script>("DataManager");

    // The gameplay hub, the fader and movement.
    r.Enum<FadingMode>("FadingMode", {{"FadeOut", 0}, {"FadeIn", 1}});
    r.Add<GameManager, Script>("GameManager");
    r.Add<Fading, Script>("Fading");
    r.Add<GroundMechanics, Script>("GroundMechanics");
    r.Add<ControllerInputManager, Script>("ControllerInputManager");
    r.Add<LookAtIKHandler, Script>("LookAtIKHandler");

    // Sound, the story engine and the scene relays.
    RegisterSoundScripts(r);
    RegisterActivityTypes(r);
    RegisterRelayTypes(r);
    RegisterLevelSelectionTypes(r);
    RegisterSceneFlowTypes(r);

    // Cameras, focus, dialogue and cutscenes.
    RegisterWorldTypes(r);

    // Advertising.
    r.Add<NativeAdsController, Script>("NativeAdsController");
}

// Hands over the address of the function and does not call it here; the registry code decides when
// to run it. Commands that need the game's types call this before they touch the registry.
void UseGameTypes() { AddRegistryFiller(&RegisterGameTypes); }

}  // namespace kh
