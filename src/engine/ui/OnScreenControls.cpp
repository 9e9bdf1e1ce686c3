// On-screen stick and buttons.
#include "engine/ui/OnScreenControls.h"

#include "engine/scene/Engine.h"

namespace kh {

// Turns pointer presses on UI objects into virtual axis and button input. Each control looks up
// its ids by name in OnStart and feeds nothing while an id is missing. Pointer events reach the
// stick's Feed through Follow or Release, and the button's state through Set; OnDisable lets go of
// whatever is still held, so a control that vanishes mid-press leaves no input stuck.
void OnScreenStick::OnStart() {
    Input& input = engine().Service<Input>();
    horizontal_ = input.AxisId(horizontalAxis);
    vertical_ = input.AxisId(verticalAxis);
    if (!horizontal_ || !vertical_)
        log().Error("OnScreenStick on '" + object().Path() + "': no axis '" + horizontalAxis + "' or '" + verticalAxis +
                    "'");
}

void OnScreenStick::Follow(Vec2 screenPoint) {
    const UIRect* rect = object().GetComponent<UIRect>();
    if (!rect) return;
    const Box2 box = rect->ScreenRect();
    const float radius = 0.5f * std::min(box.size().x, box.size().y);
    if (radius <= 0) return;
    Vec2 offset = (screenPoint - box.center()) / radius;
    // A finger may slide past the rim, so longer offsets are cut to length 1 with their direction
    // kept: (3, 4) becomes (0.6, 0.8).
    if (glm::length(offset) > 1) offset = glm::normalize(offset);
    value_ = offset;
    Feed();
    if (UIRect* knobRect = knob.get()) {
        const Canvas* canvas = rect->canvas();
        const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
        // The radius is in screen pixels but anchoredPosition is in canvas units: at radius 120
        // and scale 2, a full push moves the knob 60 units.
        knobRect->anchoredPosition = offset * radius / scale;
    }
}

void OnScreenStick::Release() {
    value_ = {0, 0};
    Feed();
    if (UIRect* knobRect = knob.get()) knobRect->anchoredPosition = {0, 0};
}

void OnScreenStick::Feed() {
    if (!horizontal_ || !vertical_) return;
    Input& input = engine().Service<Input>();
    input.SetVirtualAxis(horizontal_, value_.x, InputSource::OnScreen);
    input.SetVirtualAxis(vertical_, value_.y, InputSource::OnScreen);
}

void OnScreenStick::OnDisable() {
    if (value_ != Vec2(0, 0)) Release();  // a stick that goes away lets go
    UIBehaviour::OnDisable();
}

void OnScreenButton::OnStart() {
    id_ = engine().Service<Input>().ButtonId(buttonName);
    if (!id_) log().Error("OnScreenButton on '" + object().Path() + "': no button '" + buttonName + "'");
}

void OnScreenButton::Set(bool down) {
    if (!id_ || down == down_) return;
    down_ = down;
    engine().Service<Input>().SetVirtualButton(id_, down, InputSource::OnScreen);
}

void OnScreenButton::OnDisable() {
    Set(false);
    UIBehaviour::OnDisable();
}

}  // namespace kh
