// A family member who walks after the father (or a loop of waypoints), steered by a navigation agent.
#include "game/world/AIController.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/GroundMechanics.h"

namespace kh {

void AIController::Reflect(TypeBuilder<AIController>& t) {
    t.field("target", &AIController::target)
        .field("FollowPlayer", &AIController::FollowPlayer)
        .field("StoppingDistance", &AIController::StoppingDistance)
        .field("MovementSpeed", &AIController::MovementSpeed)
        .field("UseWayPoints", &AIController::UseWayPoints)
        .field("WayPointsContainer", &AIController::WayPointsContainer)
        .field("wayPoints", &AIController::wayPoints)
        .field("currentPoint", &AIController::currentPoint)
        .field("speed", &AIController::speed)
        .op("GetWayPoints", &AIController::GetWayPoints)
        .op("ChangeWayPoint", &AIController::ChangeWayPoint)
        .op("SetPointTarget", &AIController::SetPointTarget)
        .op("StopAgent", &AIController::StopAgent)
        .op("SetTarget", &AIController::SetTarget);
}

void AIController::OnStart() {
    if (UseWayPoints) {
        GetWayPoints();
        ChangeWayPoint();
    }
    NavMeshAgent* found = object().GetComponent<NavMeshAgent>();
    if (!found) found = object().GetComponentInChildren<NavMeshAgent>(true);
    agent_ = Ref<NavMeshAgent>(found);
    if (found) {
        found->SetEnabled(false);
        // The agent sits on a child so that moving it does not move the body.
        if (&found->object() != &object() && found->object().parent() != &object())
            found->object().SetParent(&object());
        found->updateRotation = false;
        found->updatePosition = true;
    } else {
        log().Error("AIController on '" + object().Path() + "' has no NavMeshAgent on it or below; it stands still");
    }
    currentPoint = 0;
    character_ = Ref<GroundMechanics>(object().GetComponent<GroundMechanics>());
    if (!character_) log().Error("AIController on '" + object().Path() + "' has no GroundMechanics; it cannot walk");
    StartRoutine(FindPlayer());
}

Routine AIController::FindPlayer() {
    if (NavMeshAgent* a = agent_.get()) a->SetEnabled(false);
    GameManager* hub = nullptr;
    while (!(hub = GameManager::Instance(engine()))) co_await NextFrame{};
    if (Animator* player = hub->Player.get()) target = Ref<SceneObject>(&player->object());
    else log().Warning("AIController on '" + object().Path() + "': the GameManager names no Player to follow");
    if (NavMeshAgent* a = agent_.get()) a->SetEnabled(true);
}

void AIController::GetWayPoints() {
    wayPoints.clear();
    if (SceneObject* container = WayPointsContainer.get())
        for (SceneObject* point : container->children()) wayPoints.emplace_back(point);
    else log().Warning("AIController on '" + object().Path() + "' uses waypoints but has no WayPointsContainer");
    currentPoint = 0;
}

void AIController::ChangeWayPoint() {
    if (wayPoints.empty()) return;  // nothing to walk to; keep the current target
    currentPoint = currentPoint + 1 >= static_cast<int>(wayPoints.size()) ? 0 : currentPoint + 1;
    SetPointTarget();
}

void AIController::SetPointTarget() {
    if (currentPoint < 0 || currentPoint >= static_cast<int>(wayPoints.size())) {
        log().Error("AIController on '" + object().Path() + "': waypoint " + std::to_string(currentPoint) +
                    " is out of range");
        return;
    }
    target = wayPoints[currentPoint];
}

bool AIController::ReachDistination() const {
    const NavMeshAgent* a = agent_.get();
    return a && a->remainingDistance() <= a->stoppingDistance;
}

void AIController::StopAgent() {
    if (NavMeshAgent* a = agent_.get()) a->isStopped = true;
}

void AIController::SetTarget(Ref<SceneObject> t) { target = t; }

void AIController::OnPhysicsStep() {
    NavMeshAgent* a = agent_.get();
    if (!a) return;
    const Vec3 body = transform().position();
    // The crowd's position, not the agent object's: that one rides along when the body is teleported.
    if (glm::length(a->nextPosition() - body) > kWarpDistance) {
        a->Warp(body);
    } else {
        a->object().transform().SetPosition(body);
        a->SetNextPosition(body);
    }
}

void AIController::OnDisable() {
    // The walk's root motion would carry the body on: its pace is damped, so set it to a standstill.
    // Its capsule ends above the feet (the ground rays hold it up while it walks), so it is also held
    // still, or it would settle into the floor while it waits.
    GroundMechanics* body = character_.get();
    if (!body) return;
    if (Animator* legs = body->m_Animator.get()) {
        legs->SetFloat("Forward", 0);
        legs->SetFloat("Turn", 0);
    }
    if (Rigidbody* physical = body->m_Rigidbody.get()) physical->SetKinematic(true);
}

void AIController::OnFrame() {
    NavMeshAgent* a = agent_.get();
    if (a && a->enabled()) AgentBehavior();
}

void AIController::AgentBehavior() {
    NavMeshAgent* a = agent_.get();
    if (!a) return;
    a->stoppingDistance = StoppingDistance;
    SceneObject* goal = target.get();
    // Without a target there is nothing to slow down for: cruise on toward the last destination.
    float targetSpeed = MovementSpeed;
    if (goal && glm::length(goal->transform().position() - transform().position()) < StoppingDistance + kSlowRange)
        targetSpeed = kSlowSpeed;
    const float step = kSpeedChange * engine().time().deltaTime;
    speed = std::clamp(targetSpeed, speed - step, speed + step);
    a->speed = speed;
    if (goal) a->SetDestination(goal->transform().position());
    if (!a->pathPending() && (ReachDistination() || !a->hasPath()))
        if (glm::length(a->velocity()) == 0 && UseWayPoints) ChangeWayPoint();
    if (GroundMechanics* body = character_.get())
        body->Move(ReachDistination() ? Vec3(0) : a->desiredVelocity(), false, false);
}

}  // namespace kh
