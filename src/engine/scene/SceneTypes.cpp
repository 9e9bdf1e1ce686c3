// Registration of the scene object and the two bases of every component and script.
#include "engine/scene/SceneTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

void SceneTypes::Register(TypeRegistrar& r) {
    TypeInfo& sceneObject = r.Add<SceneObject, EngineObject>();
    TypeBuilder<SceneObject>(sceneObject).op("SetActive", &SceneObject::SetActive);
    TypeInfo& component = r.Add<Component, EngineObject>();
    TypeBuilder<Component>(component).op("SetEnabled", &Component::SetEnabled);
    component.factory = nullptr;  // only concrete types are placed in scenes
    component.clone = nullptr;
    TypeInfo& script = r.Add<Script, Component>();
    script.factory = nullptr;
    script.clone = nullptr;
}

void UseSceneTypes() { Registry().Install<SceneTypes>(); }

}  // namespace kh
