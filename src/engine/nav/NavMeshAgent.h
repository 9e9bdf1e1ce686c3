// A character steered over the navigation mesh: destination, speed, avoidance, arrival.
#pragma once
#include <array>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class NavMesh;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;          // cruising speed, units per second
    float angularSpeed = 120;    // degrees per second the object turns toward its motion
    float acceleration = 8;      // units per second per second
    float stoppingDistance = 0;  // within this of the destination the agent brakes
    float radius = 0.5f;
    float height = 2;
    bool updatePosition = true;  // the agent moves its object
    bool updateRotation = true;  // the agent turns its object
    bool isStopped = false;

    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    void OnEnable() override;
    void OnDisable() override;

    // Asks for a route to `target` from where the agent stands; the route is planned by the next
    // crowd step (pathPending until then). False when the point is nowhere near the mesh or the
    // agent is not on it; the agent then keeps its last destination.
    bool SetDestination(const Vec3& target);
    void ResetPath();
    // Moves the agent to `position` at once, dropping its current route but keeping its destination.
    bool Warp(const Vec3& position);
    // Puts the agent's simulated position at `position` (a short move along the mesh surface).
    void SetNextPosition(const Vec3& position);

    Vec3 destination() const { return destination_; }
    Vec3 nextPosition() const;
    Vec3 velocity() const;
    // The steering velocity after avoidance.
    Vec3 desiredVelocity() const;
    // Along the route to the destination, as of the last crowd step; 0 without a route.
    float remainingDistance() const { return remaining_; }
    bool pathPending() const;
    bool hasPath() const;
    bool isOnNavMesh() const;
    // Where the agent stands, the next corners of its route and its destination; empty without a route.
    void RouteAhead(std::vector<Vec3>& out) const;
    // Index in the crowd, -1 while not in it.
    int crowdIndex() const { return crowdIndex_; }

    static void Reflect(TypeBuilder<NavMeshAgent>& t);

private:
    friend class NavMesh;
    const void* CrowdAgent() const;
    void AfterStep(float dt);

    NavMesh* nav_ = nullptr;  // the service outlives every component
    int crowdIndex_ = -1;
    int slot_ = -1;  // index in the service's agent list
    Vec3 destination_{0};
    bool hasDestination_ = false;
    float remaining_ = 0;
};

// Something agents steer around that moves on its own (the player, a car): it follows its object.
// Longer than it is wide (`length` more than twice `radius`), it is a row of circles along the
// object's forward axis, centred on the object, so a car is avoided end to end.
class NavMeshObstacle : public Component {
public:
    static constexpr int kMaxCircles = 4;

    float radius = 0.4f;
    float height = 1.8f;
    float length = 0;  // along the object's z; 0: one circle

    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle& other)
        : Component(other), radius(other.radius), height(other.height), length(other.length) {}
    ~NavMeshObstacle() override;

    void OnEnable() override;
    void OnDisable() override;
    int crowdIndex() const { return crowdIndices_[0]; }  // the first circle's; -1 when not in a crowd
    int circleCount() const;
    // The centre of circle `index` (0 .. circleCount() - 1) where the object stands now.
    Vec3 CircleCentre(int index) const;

    static void Reflect(TypeBuilder<NavMeshObstacle>& t) {
        t.field("radius", &NavMeshObstacle::radius)
            .field("height", &NavMeshObstacle::height)
            .field("length", &NavMeshObstacle::length);
    }

private:
    friend class NavMesh;
    NavMesh* nav_ = nullptr;
    std::array<int, kMaxCircles> crowdIndices_{-1, -1, -1, -1};
    int joined_ = 0;                                                // circles in the crowd, fixed when it joins...
    float joinedRadius_ = 0, joinedLength_ = 0, joinedHeight_ = 0;  // ...from these; a change joins again
    int slot_ = -1;
    std::array<Vec3, kMaxCircles> lastPositions_{};
};

}  // namespace kh
