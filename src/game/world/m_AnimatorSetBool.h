// Sets an animator bool as an animation state is entered, runs and is left (e.g. "StickToGround").
#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

// Writes one animator bool from a state's enter, update and exit callbacks, each with its own
// configured value.
class m_AnimatorSetBool : public StateBehaviour {
public:
    std::string BoolString = "StickToGround";
    bool BoolEnterValue = false;
    // Written again on each update, so it replaces BoolEnterValue from the first one on: with
    // enter true and this false, the bool holds true only until then.
    bool BoolUpdate = false;
    // This is the value left behind; what the bool held before entry is not restored.
    bool BoolExitValue = false;

    void OnStateEnter(Animator& animator, int) override { animator.SetBool(BoolString, BoolEnterValue); }
    void OnStateUpdate(Animator& animator, int) override { animator.SetBool(BoolString, BoolUpdate); }
    void OnStateExit(Animator& animator, int) override { animator.SetBool(BoolString, BoolExitValue); }

    static void Reflect(TypeBuilder<m_AnimatorSetBool>& t) {
        t.field("BoolString", &m_AnimatorSetBool::BoolString)
            .field("BoolEnterValue", &m_AnimatorSetBool::BoolEnterValue)
            .field("BoolUpdate", &m_AnimatorSetBool::BoolUpdate)
            .field("BoolExitValue", &m_AnimatorSetBool::BoolExitValue);
    }
};

}  // namespace kh
