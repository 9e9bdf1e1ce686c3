// Every type the engine offers to scene data, module by module, in the order they are installed.
#pragma once
#include "engine/anim/AnimatorTypes.h"
#include "engine/anim/IKTypes.h"
#include "engine/anim/TimelineTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/camera/VirtualCameraTypes.h"
#include "engine/input/InputTypes.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeModules.h"
#include "engine/render/LineRendererTypes.h"
#include "engine/render/ParticleTypes.h"
#include "engine/render/PrimitiveMeshTypes.h"
#include "engine/scene/SceneTypes.h"
#include "engine/ui/OnScreenControlTypes.h"
#include "engine/ui/UITypes.h"

namespace kh {

struct EngineTypes {
    using Needs = TypeModules<SceneTypes, PhysicsTypes, AnimatorTypes, IKTypes, InputTypes, UITypes, AudioTypes,
                              TimelineTypes, ParticleTypes, PrimitiveMeshTypes, CameraTypes, VirtualCameraTypes,
                              LineRendererTypes, OnScreenControlTypes, NavTypes>;
    static void Register(TypeRegistrar&) {}  // its modules hold every type
};

// Installs the engine's types in the process-wide registry; call before any engine starts.
void UseEngineTypes();

}  // namespace kh
