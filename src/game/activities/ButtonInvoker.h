// Button relay: an operation other event lists can call to run a button's click list.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace kh {

class ButtonInvoker : public Script {
public:
    Ref<kh::Button> Button;

    // Runs the button's click list (scene entries, then run-time listeners) without a pointer.
    void OnClickInvokeButtton();

    static void Reflect(TypeBuilder<ButtonInvoker>& t) {
        t.field("Button", &ButtonInvoker::Button).op("OnClickInvokeButtton", &ButtonInvoker::OnClickInvokeButtton);
    }

private:
    bool reportedGoneButton_ = false;
};

}  // namespace kh
