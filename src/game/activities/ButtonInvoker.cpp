// Button relay.
#include "game/activities/ButtonInvoker.h"

#include "engine/base/Log.h"
#include "engine/scene/SceneObject.h"

namespace kh {

// Runs the target button's click list on request; an unset or destroyed button is logged once per
// component, after which the flag stays set and calls return silently.
void ButtonInvoker::OnClickInvokeButtton() {
    kh::Button* button = Button.get();
    if (!button || !button->alive()) {
        if (reportedGoneButton_) return;
        reportedGoneButton_ = true;
        log().Error("ButtonInvoker on '" + object().Path() + "': Button is not set or was destroyed");
        return;
    }
    if (!button->onClick.empty()) button->onClick.Invoke();
}

}  // namespace kh
