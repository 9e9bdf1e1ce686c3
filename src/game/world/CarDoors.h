// The car's doors: the driver's swings open and shut as the father gets in, and he steps out beside it.
#pragma once
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// Door objects are hinges: turning one about its vertical opens the door. The first is the driver's.
class CarDoors : public Script {
public:
    std::vector<Ref<SceneObject>> doors;
    Ref<SceneObject> exitPoint;  // where the father stands after getting out
    float openAngle = 65;        // degrees; negative swings the other way
    float swingSeconds = 0.35f;  // each way

    void OnCreate() override;
    void OnDisable() override;

    // Swings the driver's door open and shut again.
    void GetIn();
    // Puts `who` at the exit point, facing the way the car faces.
    void GetOut(SceneObject& who);
    bool swinging() const { return swinging_; }

    static void Reflect(TypeBuilder<CarDoors>& t) {
        t.field("doors", &CarDoors::doors)
            .field("exitPoint", &CarDoors::exitPoint)
            .field("openAngle", &CarDoors::openAngle)
            .field("swingSeconds", &CarDoors::swingSeconds)
            .op("GetIn", &CarDoors::GetIn);
    }

private:
    Routine Swing();
    void SetOpen(float share);  // 0 shut .. 1 open
    Quat shut_{1, 0, 0, 0};
    bool swinging_ = false;
};

}  // namespace kh
