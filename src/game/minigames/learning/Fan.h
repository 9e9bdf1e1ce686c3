// Turns its object about one of its own axes; enabling and disabling the script starts and stops it.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class Fan : public Script {
public:
    float speed = 250;                     // degrees a second
    bool x = false, y = false, z = false;  // the first true one, in that order, is the axis
    bool Clock_Wise = false;
    int c = 1;  // -1 clockwise, +1 against

    void Change_Rotation();
    void OnStart() override;
    void OnFrame() override;

    static void Reflect(TypeBuilder<Fan>& t) {
        t.field("speed", &Fan::speed)
            .field("x", &Fan::x)
            .field("y", &Fan::y)
            .field("z", &Fan::z)
            .field("Clock_Wise", &Fan::Clock_Wise)
            .field("c", &Fan::c)
            .op("Change_Rotation", &Fan::Change_Rotation);
    }
};

}  // namespace kh
