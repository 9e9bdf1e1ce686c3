// A character that performs named actions on its animator (and its speaker name for dialogues).
#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class ActionTrigger;

class HumanoidBehavior : public Script {
public:
    std::string CharacterName;
    Ref<ActionTrigger> DefaultAction;
    std::string ActionPerforming;
    Ref<ActionTrigger> CurrentTrigger;

    void OnStart() override { Init(); }
    void Init();
    void SetDefaultState();
    virtual void SetAction(const std::string& action, ActionTrigger* trigger);
    void StopAction();

    static void Reflect(TypeBuilder<HumanoidBehavior>& t);

protected:
    Ref<Animator> m_Animator;

private:
    static constexpr int kMaxStartDepth = 16;
    int startDepth_ = 0;  // SetAction calls under way on this character, from end lists
};

}  // namespace kh
