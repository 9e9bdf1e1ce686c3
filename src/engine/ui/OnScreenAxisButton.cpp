// On-screen axis keys.
#include "engine/ui/OnScreenAxisButton.h"

#include "engine/scene/Engine.h"

namespace kh {

void OnScreenAxisButton::OnStart() {
    id_ = engine().Service<Input>().AxisId(axisName);
    if (!id_) log().Error("OnScreenAxisButton on '" + object().Path() + "': no axis '" + axisName + "'");
    if (direction != 1 && direction != -1) {
        log().Error("OnScreenAxisButton on '" + object().Path() + "': direction " + std::to_string(direction) +
                    " is neither 1 nor -1; it presses nothing");
        // An empty id makes Set return at once, so the control neither holds a key nor shrinks.
        id_ = {};
    }
}

void OnScreenAxisButton::Set(bool down) {
    // Repeats must stop here: a second press would save the shrunken scale as upScale_, and the
    // release would then leave the control at 0.92 of its size.
    if (!id_ || down == down_) return;
    down_ = down;
    engine().Service<Input>().HoldAxisKey(id_, direction, down);
    Transform& t = object().transform();
    if (down) {
        upScale_ = t.localScale();
        t.SetLocalScale(upScale_ * Vec3(kPressedScale, kPressedScale, 1));
    } else {
        t.SetLocalScale(upScale_);
    }
}

void OnScreenAxisButton::OnDisable() {
    // Does nothing if the control is not held; otherwise it releases the axis key and restores the
    // scale.
    Set(false);  // a control that goes away (getting out of the car) lets go
    UIBehaviour::OnDisable();
}

}  // namespace kh
