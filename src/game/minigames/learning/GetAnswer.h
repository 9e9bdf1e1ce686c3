// An answer button of the missing-letter quiz: a click sends the button's option index to the quiz's Instance.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "game/minigames/learning/MissingLetters.h"
#include "game/minigames/learning/QuizOptionButton.h"

namespace kh {

class GetAnswer : public QuizOptionButton<MissingLetters> {
public:
    static void Reflect(TypeBuilder<GetAnswer>& t) {
        t.field("anim", &GetAnswer::anim).op("CheckAnswer", &GetAnswer::CheckAnswer);
    }

protected:
    const char* ButtonName() const override { return "GetAnswer"; }
};

}  // namespace kh
