// One character action: an animator state, an optional pose held for half a second, start and end lists.
#pragma once
#include <string>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/HubManager.h"

namespace kh {

class HumanoidBehavior;
class StateIK;

class ActionTrigger : public Script, public IUpdateOptimizer {
public:
    std::string ActionToPerform;
    Ref<HumanoidBehavior> Behavior;
    Ref<SceneObject> TeleportPosition;
    bool PositionSet = false;
    Ref<StateIK> Ik;
    EventList OnActionStart;
    EventList OnActionEnd;

    void SetAction();
    void StopAction(bool OnlyEvents);
    void SetDefaultState() {}

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;
    bool registered() const { return registered_; }

    static void Reflect(TypeBuilder<ActionTrigger>& t);

private:
    float positionSetTimer = 0.5f;
    float timer = 0;
    bool registered_ = false;
};

}  // namespace kh
