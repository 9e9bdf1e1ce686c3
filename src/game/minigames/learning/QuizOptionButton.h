// An answer button of a picture-option quiz: a click sends the button's option index (its name) to
// the quiz's Instance. Each button type names its quiz and lists its fields in its own Reflect.
#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/minigames/learning/AnswerIndex.h"

namespace kh {

template <class Quiz>
class QuizOptionButton : public Script {
public:
    Ref<Animator> anim;  // the button's own, found at start

    void OnStart() override { anim = Ref<Animator>(this->object().template GetComponent<Animator>()); }

    void CheckAnswer() {
        int index = 0;
        if (!ParseAnswerIndex(object().name, index)) {
            log().Error(std::string(ButtonName()) + " on '" + object().Path() +
                        "': the button's name is not an option index");
            return;
        }
        Quiz* quiz = Quiz::Instance(engine());
        if (!quiz) {
            log().Error(std::string(ButtonName()) + " on '" + object().Path() + "': there is no " + Quiz::kName +
                        " to answer");
            return;
        }
        quiz->CheckAnswer(index, anim.get());
    }

protected:
    virtual const char* ButtonName() const = 0;  // for log lines
};

}  // namespace kh
