// Wires a button (the HUD's action button unless told otherwise) to an action, and unwires it.
#pragma once
#include <functional>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"

namespace kh {

// Icons of the action button; 1 to 3 index the HUD's ActionButtonSprite.
enum class ButtonSpriteType : int32_t { None = 0, Action = 1, Brush = 2, Eat = 3 };

class ButtonEventsAssign : public Script {
public:
    Ref<kh::Button> Button;
    ButtonSpriteType Sprite = ButtonSpriteType::None;
    EventList OnButtonClick;

    void AssignEvents();
    // As above, but the click runs `action` and then Event().
    void AssignEvents(std::function<void()> action);
    void Event();
    void Events();
    void CancelAssignEvents();

    static void Reflect(TypeBuilder<ButtonEventsAssign>& t);

private:
    kh::Button* PickButton();
    void Show(kh::Button& b);
    void Hide();
};

}  // namespace kh
