// A car of the town's traffic: drives round a fixed lane and keeps its distance from whatever is
// on the lane ahead of it (the player's car, the car in front).
#pragma once
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/world/Curve.h"

namespace kh {

// The car sits on the lane's polyline at all times, so it cannot leave the road; it only chooses how
// fast to go. A closed lane runs from the last point back to the first.
class LaneFollower : public Script {
public:
    Ref<Curve> Lane;
    bool Loop = true;
    float Speed = 8;                          // cruising, m/s
    float Acceleration = 3;                   // m/s per second when pulling away
    float Braking = 6;                        // m/s per second of a comfortable stop
    float StopDistance = 7;                   // centre to centre, to what stands ahead
    float LookAhead = 25;                     // how far along the lane it watches
    float LaneHalfWidth = 2;                  // something this close to the lane is in the way
    float StartDistance = 0;                  // where along the lane it starts
    std::vector<Ref<SceneObject>> Obstacles;  // the player's car, the other cars; itself is skipped

    void OnStart() override;
    void OnPhysicsStep() override;

    float currentSpeed() const { return speed_; }
    float distanceAlong() const { return distance_; }
    float laneLength() const { return length_; }
    // Distance along the lane to the nearest obstacle in the way, or infinity.
    float GapAhead() const;

    static void Reflect(TypeBuilder<LaneFollower>& t) {
        t.field("Lane", &LaneFollower::Lane)
            .field("Loop", &LaneFollower::Loop)
            .field("Speed", &LaneFollower::Speed)
            .field("Acceleration", &LaneFollower::Acceleration)
            .field("Braking", &LaneFollower::Braking)
            .field("StopDistance", &LaneFollower::StopDistance)
            .field("LookAhead", &LaneFollower::LookAhead)
            .field("LaneHalfWidth", &LaneFollower::LaneHalfWidth)
            .field("StartDistance", &LaneFollower::StartDistance)
            .field("Obstacles", &LaneFollower::Obstacles);
    }

private:
    static constexpr float kNoGap = std::numeric_limits<float>::infinity();

    bool Measure();  // false, with a log line, when the lane cannot be driven
    size_t SegmentCount() const;
    Vec3 PointOf(size_t i) const;
    float Wrap(float d) const;
    size_t SegmentAt(float d) const;
    Vec3 PointAt(float d) const;
    void Place();

    const std::vector<Vec3>* points_ = nullptr;
    std::vector<float> starts_;  // distance along the lane where each segment starts
    float length_ = 0;
    float distance_ = 0;
    float speed_ = 0;
    size_t segment_ = 0;  // where the car is: the search for a point starts here
    bool broken_ = false;
};

}  // namespace kh
