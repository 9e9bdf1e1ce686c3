// Switches the city's environment on as its scene is created.
#pragma once
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class CityActivator : public Script {
public:
    std::vector<Ref<SceneObject>> _Env;

    void OnCreate() override;

    static void Reflect(TypeBuilder<CityActivator>& t) { t.field("_Env", &CityActivator::_Env); }
};

}  // namespace kh
