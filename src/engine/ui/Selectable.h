// The base of UI controls that take pointer input (buttons, sliders, input fields).
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIRect.h"

namespace kh {

// It takes the pointer's down and up itself, so a press on a control never reaches handlers above it.
class Selectable : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    bool interactable = true;

    // interactable, and every canvas group above allows it.
    bool IsInteractable() const;
    // For drawing: a pointer is over it, or pressed on it (and still down).
    bool highlighted() const { return hovers_ > 0; }
    bool pressed() const { return pressed_; }
    // How far the pressed look has gone: 0 up, 1 held. It eases in over kPressIn seconds from the
    // press and back over kPressOut from the release, in unscaled time, so a paused game's buttons
    // still answer; a release half-way goes back from where it was.
    float pressAmount() const;
    static constexpr float kPressIn = 0.06f, kPressOut = 0.16f;

    void OnPointerEnter(PointerEventData&) override { ++hovers_; }
    void OnPointerExit(PointerEventData&) override { hovers_ = hovers_ > 0 ? hovers_ - 1 : 0; }
    void OnPointerDown(PointerEventData&) override { SetPressed(IsInteractable()); }
    void OnPointerUp(PointerEventData&) override { SetPressed(false); }
    void OnDisable() override;

    static void Reflect(TypeBuilder<Selectable>& t) { t.field("interactable", &Selectable::interactable); }

protected:
    uint8_t roles() const override { return kRoleTarget; }

private:
    void SetPressed(bool pressed);
    double Now() const;

    int hovers_ = 0;  // pointers over it
    bool pressed_ = false;
    float pressFrom_ = 0;         // pressAmount when pressed_ last changed
    double pressChanged_ = -1e9;  // unscaled time of that change
};

}  // namespace kh
