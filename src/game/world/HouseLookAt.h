// Something in the world that keeps facing the player (a sign, a pet's head).
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class HouseLookAt : public Script {
public:
    Ref<SceneObject> Target;

    void OnStart() override;
    void OnFrame() override;

    static void Reflect(TypeBuilder<HouseLookAt>& t) { t.field("Target", &HouseLookAt::Target); }
};

}  // namespace kh
