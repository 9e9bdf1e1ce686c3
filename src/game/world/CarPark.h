// Scene data for a parking spot: which way to face, and whether the car is parked.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class CarPark : public Script {
public:
    Ref<SceneObject> targetAngle;
    bool Park = false;

    void CarParkBool(bool value) { Park = value; }

    static void Reflect(TypeBuilder<CarPark>& t) {
        t.field("targetAngle", &CarPark::targetAngle)
            .field("Park", &CarPark::Park)
            .op("CarParkBool", &CarPark::CarParkBool);
    }
};

}  // namespace kh
