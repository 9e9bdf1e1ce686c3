// The base of UI controls that take pointer input (buttons, sliders, input fields).
#pragma once
#include "platform/TypeRegistry.h"
#include "platform/UIRect.h"

namespace kh {

class Selectable : public UIBehaviour {
public:
    bool interactable = true;

    // interactable, and every canvas group above allows it.
    bool IsInteractable() const;

    static void Reflect(TypeBuilder<Selectable>& t) { t.field("interactable", &Selectable::interactable); }

protected:
    uint8_t roles() const override { return kRoleTarget; }
};

}  // namespace kh
