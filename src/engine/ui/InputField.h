// A one-line UI text field: focused by a press on it, fed by typed text, ended by Return or a press elsewhere.
#pragma once
#include <string>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvents.h"

namespace kh {

class Input;

// Lengths count UTF-16 code units, as the text APIs the game grew up with do: a character outside
// the basic plane counts two, and Backspace takes off one unit at a time (a lone half becomes U+FFFD
// whenever the text is read as UTF-8).
class InputField : public Selectable {
public:
    std::string text;        // UTF-8
    int characterLimit = 0;  // in UTF-16 code units; 0 is no limit
    int fontSize = 24;       // as a Text's: canvas units, scaled by the text-size setting
    // Scene entries (no argument) and listeners with the text; onValueChanged on every change,
    // onEndEdit when the edit ends (Return, a press elsewhere, focus moving away).
    EventList onValueChanged;
    EventList onEndEdit;
    ValueListeners<std::string> valueListeners;
    ValueListeners<std::string> endEditListeners;

    bool isFocused() const { return editing_; }
    void ActivateInputField();              // takes the focus
    void DeactivateInputField();            // gives it up, ending the edit
    void SetText(const std::string& utf8);  // cut to the limit; reports a change
    int length() const;                     // UTF-16 code units

    void OnCreate() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;

    static void Reflect(TypeBuilder<InputField>& t) {
        t.field("text", &InputField::text)
            .field("characterLimit", &InputField::characterLimit)
            .field("fontSize", &InputField::fontSize)
            .field("onValueChanged", &InputField::onValueChanged)
            .field("onEndEdit", &InputField::onEndEdit)
            .op("ActivateInputField", &InputField::ActivateInputField)
            .op("DeactivateInputField", &InputField::DeactivateInputField);
    }

private:
    friend class UIEventSystem;
    void ProcessInput(Input& input);  // the frame's keys and text, while focused
    void EndEdit();
    void Changed();
    void SyncFromText();

    std::u16string units_;  // the text as UTF-16, kept in step with `text`
    std::u16string typed_;  // scratch for the frame's typing
    std::string synced_;    // `text` as units_ last matched it, to notice scripts setting `text`
    bool editing_ = false;
};

}  // namespace kh
