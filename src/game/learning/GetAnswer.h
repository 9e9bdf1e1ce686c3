// An answer button of the missing-letter quiz: a click sends the button's option index to the quiz's Instance.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class GetAnswer : public Script {
public:
    Ref<Animator> anim;  // the button's own, found at start

    void CheckAnswer();
    void OnStart() override;

    static void Reflect(TypeBuilder<GetAnswer>& t) {
        t.field("anim", &GetAnswer::anim).op("CheckAnswer", &GetAnswer::CheckAnswer);
    }
};

}  // namespace kh
