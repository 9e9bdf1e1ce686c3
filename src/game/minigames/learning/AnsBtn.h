// An answer button of the picture quiz: a click sends the button's option index to the quiz's Instance.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "game/minigames/learning/MultipleQuestions.h"
#include "game/minigames/learning/QuizOptionButton.h"

namespace kh {

class AnsBtn : public QuizOptionButton<MultipleQuestions> {
public:
    static void Reflect(TypeBuilder<AnsBtn>& t) {
        t.field("anim", &AnsBtn::anim).op("CheckAnswer", &AnsBtn::CheckAnswer);
    }

protected:
    const char* ButtonName() const override { return "AnsBtn"; }
};

}  // namespace kh
