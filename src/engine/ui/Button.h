// A UI button: a click (down and up on it) calls onClick while it is interactable.
#pragma once
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvents.h"

namespace kh {

class Button : public Selectable, public IPointerClickHandler {
public:
    // Scene entries, plus run-time listeners through onClick.AddListener / RemoveAllListeners.
    EventList onClick;

    // Calls onClick as a click would; does nothing while not interactable.
    void Press();
    void OnPointerClick(PointerEventData& e) override;

    static void Reflect(TypeBuilder<Button>& t) { t.field("onClick", &Button::onClick).op("Press", &Button::Press); }
};

}  // namespace kh
