// Button wiring for task actions: run-time listeners only; scene entries of the button stay.
#include "game/activities/ButtonEventsAssign.h"

#include "engine/ui/Image.h"
#include "game/activities/UIManager.h"

namespace kh {

// Puts an action on a button and takes it off again. Both AssignEvents overloads get the button
// from PickButton, let Show activate and clear it, and then add their own listeners. A click runs
// the action and ends in Hide, which removes the listeners and deactivates the button. The
// listeners reach this component through a Ref that they test at click time.
void ButtonEventsAssign::Reflect(TypeBuilder<ButtonEventsAssign>& t) {
    t.field("Button", &ButtonEventsAssign::Button)
        .field("Sprite", &ButtonEventsAssign::Sprite)
        .field("OnButtonClick", &ButtonEventsAssign::OnButtonClick)
        .op("AssignEvents", static_cast<void (ButtonEventsAssign::*)()>(&ButtonEventsAssign::AssignEvents))
        .op("Event", &ButtonEventsAssign::Event)
        .op("Events", &ButtonEventsAssign::Events)
        .op("CancelAssignEvents", &ButtonEventsAssign::CancelAssignEvents);
}

kh::Button* ButtonEventsAssign::PickButton() {
    // The HUD's button is stored in the field, so Hide later acts on the same one. With no button
    // set and no HUD the result is null, and assigning does nothing.
    if (!Button)
        if (UIManager* ui = UIManager::Instance(engine())) Button = ui->ActionButton;
    return Button.get();
}

void ButtonEventsAssign::Show(kh::Button& b) {
    b.object().SetActive(true);
    b.onClick.RemoveAllListeners();
    // With None the button keeps whatever icon it already has.
    if (Sprite == ButtonSpriteType::None) return;
    UIManager* ui = UIManager::Instance(engine());
    const auto index = static_cast<size_t>(static_cast<int32_t>(Sprite));
    // A negative Sprite fails this test too: -1 turns into the largest size_t.
    if (!ui || index >= ui->ActionButtonSprite.size()) {
        log().Error("ButtonEventsAssign on '" + object().Path() + "': the HUD has no action icon " +
                    std::to_string(index));
        // Only the icon is skipped; the button stays active and the caller still adds its
        // listeners.
        return;
    }
    if (Image* image = b.object().GetComponent<Image>()) image->sprite = ui->ActionButtonSprite[index];
}

void ButtonEventsAssign::AssignEvents() {
    kh::Button* button = PickButton();
    if (!button) return;
    Show(*button);
    Ref<ButtonEventsAssign> self(this);
    button->onClick.AddListener([self] {
        if (ButtonEventsAssign* assigner = self.get()) assigner->Events();
    });
}

void ButtonEventsAssign::AssignEvents(std::function<void()> action) {
    kh::Button* button = PickButton();
    if (!button) return;
    Show(*button);
    button->onClick.AddListener(std::move(action));
    Ref<ButtonEventsAssign> self(this);
    button->onClick.AddListener([self] {
        if (ButtonEventsAssign* assigner = self.get()) assigner->Event();
    });
}

void ButtonEventsAssign::Hide() {
    // Reads the field and not PickButton, so cancelling before a button was set or picked leaves
    // the HUD alone.
    if (kh::Button* button = Button.get()) {
        button->onClick.RemoveAllListeners();
        button->object().SetActive(false);
    }
}

void ButtonEventsAssign::Event() { Hide(); }

void ButtonEventsAssign::Events() {
    // The action first: a handler that re-wires this button during it loses that wiring.
    OnButtonClick.Invoke();
    Hide();
}

void ButtonEventsAssign::CancelAssignEvents() { Hide(); }

}  // namespace kh
