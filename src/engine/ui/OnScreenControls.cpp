// On-screen stick and buttons.
#include "engine/ui/OnScreenControls.h"

#include "engine/scene/Engine.h"

namespace kh {

void OnScreenStick::OnStart() {
    Input& in = engine().Service<Input>();
    h_ = in.AxisId(horizontalAxis);
    v_ = in.AxisId(verticalAxis);
    if (!h_ || !v_) log().Error("OnScreenStick on '" + object().Path() + "': no axis '" + horizontalAxis + "' or '" + verticalAxis + "'");
}

void OnScreenStick::Follow(Vec2 screenPoint) {
    const UIRect* rect = object().GetComponent<UIRect>();
    if (!rect) return;
    const Box2 box = rect->ScreenRect();
    const float radius = 0.5f * std::min(box.size().x, box.size().y);
    if (radius <= 0) return;
    Vec2 offset = (screenPoint - box.center()) / radius;
    if (glm::length(offset) > 1) offset = glm::normalize(offset);
    value_ = offset;
    Feed();
    if (UIRect* k = knob.get()) {
        const Canvas* c = rect->canvas();
        const float scale = c && c->scaleFactor() > 0 ? c->scaleFactor() : 1.0f;
        k->anchoredPosition = offset * radius / scale;
    }
}

void OnScreenStick::Release() {
    value_ = {0, 0};
    Feed();
    if (UIRect* k = knob.get()) k->anchoredPosition = {0, 0};
}

void OnScreenStick::Feed() {
    if (!h_ || !v_) return;
    Input& in = engine().Service<Input>();
    in.SetVirtualAxis(h_, value_.x, InputSource::OnScreen);
    in.SetVirtualAxis(v_, value_.y, InputSource::OnScreen);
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
