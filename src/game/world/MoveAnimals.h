// An animal that walks straight to a spot and freezes its walk there.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// It does not turn toward where it goes. Once there its animator is switched off and stays off, even
// if the spot moves and the animal walks after it.
class MoveAnimals : public Script {
public:
    static constexpr float kArrived = 0.00001f;  // metres
    float movementSpeed = 2;
    Ref<SceneObject> destination;
    Ref<Animator> m_Anim;

    void OnStart() override;
    void OnFrame() override;

    static void Reflect(TypeBuilder<MoveAnimals>& t) {
        t.field("movementSpeed", &MoveAnimals::movementSpeed).field("destination", &MoveAnimals::destination);
    }
};

}  // namespace kh
