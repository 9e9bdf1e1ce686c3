// The on-screen stick and buttons of the walking controls: they feed the same virtual axes and
// buttons as the keys do.
#pragma once
#include <string>

#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIRect.h"

namespace kh {

// A round pad: the finger's offset from its centre, as a fraction of its radius, is the stick.
class OnScreenStick : public UIBehaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    Ref<UIRect> knob;  // moved with the finger, back to the centre on release

    void OnStart() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override { Follow(e.position); }
    void OnDrag(PointerEventData& e) override { Follow(e.position); }
    void OnPointerUp(PointerEventData&) override { Release(); }
    Vec2 value() const { return value_; }

    static void Reflect(TypeBuilder<OnScreenStick>& t) {
        t.field("horizontalAxis", &OnScreenStick::horizontalAxis)
            .field("verticalAxis", &OnScreenStick::verticalAxis)
            .field("knob", &OnScreenStick::knob);
    }

private:
    void Follow(Vec2 screenPoint);
    void Release();
    void Feed();
    InputAxisId horizontal_, vertical_;
    Vec2 value_{0, 0};
};

// Held down while a finger is on it.
class OnScreenButton : public UIBehaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    std::string buttonName = "Jump";

    void OnStart() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData&) override { Set(true); }
    void OnPointerUp(PointerEventData&) override { Set(false); }

    static void Reflect(TypeBuilder<OnScreenButton>& t) { t.field("buttonName", &OnScreenButton::buttonName); }

private:
    void Set(bool down);
    InputButtonId id_;
    bool down_ = false;
};

}  // namespace kh
