// The player's hands on the car: the stick or keys steer and drive the car's movement.
#pragma once
#include "engine/input/Input.h"
#include "engine/physics/CarMove.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// Each physics step: "Horizontal" steers, "Vertical" is both the throttle and (backwards) the foot
// brake, and the "Jump" button (Space) pulls the hand brake.
class CarControl : public Script {
public:
    Ref<CarMove> m_Car;

    void OnCreate() override;
    void OnPhysicsStep() override;

    static void Reflect(TypeBuilder<CarControl>&) {}

private:
    Input* input_ = nullptr;
    InputAxisId horizontal_, vertical_;
    InputButtonId handBrake_;
};

}  // namespace kh
