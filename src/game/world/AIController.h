// A family member who walks after the father (or a loop of waypoints), steered by a navigation agent.
#pragma once
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/GroundMechanics.h"

namespace kh {

// The agent only plans: the body walks by the ground mover's animation, and the agent is kept on it.
class AIController : public Script {
public:
    static constexpr float kWarpDistance = 0.5f;  // farther than this from the body, the agent re-plans from it
    static constexpr float kSlowSpeed = 0.5f;     // within a unit past the stopping distance
    static constexpr float kSlowRange = 1.0f;
    static constexpr float kSpeedChange = 1.0f;  // units per second, per second

    Ref<SceneObject> target;
    bool FollowPlayer = false;
    float StoppingDistance = 2;
    float MovementSpeed = 1;
    bool UseWayPoints = false;
    Ref<SceneObject> WayPointsContainer;
    std::vector<Ref<SceneObject>> wayPoints;
    int currentPoint = 0;
    float speed = 0;

    NavMeshAgent* agent() const { return agent_.get(); }
    GroundMechanics* character() const { return character_.get(); }

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDisable() override;

    void AgentBehavior();
    void GetWayPoints();
    void ChangeWayPoint();
    void SetPointTarget();
    bool ReachDistination() const;
    void StopAgent();
    void SetTarget(Ref<SceneObject> t);

    static void Reflect(TypeBuilder<AIController>& t);

private:
    Routine FindPlayer();
    Ref<NavMeshAgent> agent_;
    Ref<GroundMechanics> character_;
};

}  // namespace kh
