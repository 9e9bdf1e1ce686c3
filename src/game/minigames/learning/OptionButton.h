// An answer button of the text quiz: a click sends the button's option index to the nearest
// MultipleOptions on it or above it.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class MultipleOptions;

class OptionButton : public Script {
public:
    Ref<Animator> anim;
    Ref<MultipleOptions> multipleOptions;

    void CheckAnswer();
    void OnStart() override;

    static void Reflect(TypeBuilder<OptionButton>& t) {
        t.field("anim", &OptionButton::anim)
            .field("multipleOptions", &OptionButton::multipleOptions)
            .op("CheckAnswer", &OptionButton::CheckAnswer);
    }
};

}  // namespace kh
