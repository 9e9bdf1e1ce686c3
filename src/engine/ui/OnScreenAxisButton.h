// A held on-screen key of a virtual axis: the car's pedals and steering buttons.
#pragma once
#include <string>

#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIRect.h"

namespace kh {

// While a finger is on it, the axis reads as if one of its keys were held (positive for a
// `direction` of 1, negative for -1), with the keys' smoothing. Each finger presses its own control,
// so a pedal and a steering button work at once. Held, it is drawn a little smaller.
class OnScreenAxisButton : public UIBehaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    static constexpr float kPressedScale = 0.92f;

    std::string axisName = "Vertical";
    int direction = 1;

    void OnStart() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData&) override { Set(true); }
    void OnPointerUp(PointerEventData&) override { Set(false); }
    bool held() const { return down_; }

    static void Reflect(TypeBuilder<OnScreenAxisButton>& t) {
        t.field("axisName", &OnScreenAxisButton::axisName).field("direction", &OnScreenAxisButton::direction);
    }

private:
    void Set(bool down);
    InputAxisId id_;
    bool down_ = false;
    Vec3 upScale_{1, 1, 1};
};

}  // namespace kh
