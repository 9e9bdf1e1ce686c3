// Registration of the engine's component types, module by module.
#include "engine/types/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/IK.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/audio/Audio.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/UI.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

void RegisterEngineTypes(TypeRegistry& r) {
    RegisterPhysicsTypes(r);
    RegisterAnimatorTypes(r);
    RegisterIKTypes(r);
    RegisterInputTypes(r);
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
}

void UseEngineTypes() {
    UseSceneTypes();
    AddRegistryFiller(&RegisterEngineTypes);
}

}  // namespace kh
