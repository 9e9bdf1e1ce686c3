// The lane-following traffic car.
#include "game/world/LaneFollower.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/Rigidbody.h"

namespace kh {

namespace {

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }

}  // namespace

bool LaneFollower::Measure() {
    const Curve* lane = Lane.get();
    if (!lane || lane->points.size() < 2) {
        if (!broken_)
            log().Error("LaneFollower on '" + object().Path() +
                        "': " + (lane ? "its lane has fewer than two points" : "no Lane set") + "; the car stays put");
        broken_ = true;
        points_ = nullptr;
        return false;
    }
    points_ = &lane->points;
    broken_ = false;
    const size_t n = SegmentCount();
    starts_.resize(n);
    length_ = 0;
    for (size_t i = 0; i < n; ++i) {
        starts_[i] = length_;
        length_ += glm::length(PointOf(i + 1) - PointOf(i));
    }
    if (length_ <= 1e-4f) {
        log().Error("LaneFollower on '" + object().Path() + "': its lane has no length; the car stays put");
        broken_ = true;
        points_ = nullptr;
        return false;
    }
    return true;
}

size_t LaneFollower::SegmentCount() const {
    const size_t n = points_->size();
    return Loop ? n : n - 1;
}

Vec3 LaneFollower::PointOf(size_t i) const { return (*points_)[i % points_->size()]; }

float LaneFollower::Wrap(float d) const {
    if (Loop) {
        d = std::fmod(d, length_);
        return d < 0 ? d + length_ : d;
    }
    return std::clamp(d, 0.0f, length_);
}

size_t LaneFollower::SegmentAt(float d) const {
    // Cars move a little each step, so the segment is almost always this one or the next.
    const size_t n = starts_.size();
    size_t i = segment_ < n ? segment_ : 0;
    for (size_t tries = 0; tries < n; ++tries) {
        const float end = i + 1 < n ? starts_[i + 1] : length_;
        if (d >= starts_[i] && d <= end) return i;
        i = (i + 1) % n;
    }
    return 0;
}

Vec3 LaneFollower::PointAt(float d) const {
    d = Wrap(d);
    const size_t i = SegmentAt(d);
    const Vec3 a = PointOf(i);
    const Vec3 b = PointOf(i + 1);
    const float end = i + 1 < starts_.size() ? starts_[i + 1] : length_;
    const float span = end - starts_[i];
    const float t = span > 1e-6f ? (d - starts_[i]) / span : 0.0f;
    return a + (b - a) * t;
}

void LaneFollower::Place() {
    distance_ = Wrap(distance_);
    segment_ = SegmentAt(distance_);
    const Vec3 at = PointAt(distance_);
    // Facing the chord over a few metres rounds the corners off instead of snapping at them.
    Vec3 dir = Flat(PointAt(distance_ + 2) - PointAt(distance_ - 2));
    if (!Loop && glm::length(dir) < 1e-4f) dir = Flat(PointOf(segment_ + 1) - PointOf(segment_));
    Quat rot = object().transform().rotation();
    if (glm::length(dir) > 1e-4f) rot = glm::angleAxis(std::atan2(dir.x, dir.z), Vec3(0, 1, 0));
    Rigidbody* body = object().GetComponent<Rigidbody>();
    if (body && body->isKinematic() && body->inWorld()) {
        body->MovePosition(at);
        body->MoveRotation(rot);
    }
    object().transform().SetPosition(at);
    object().transform().SetRotation(rot);
}

void LaneFollower::OnStart() {
    if (!Measure()) return;
    distance_ = StartDistance;
    Place();
}

float LaneFollower::GapAhead() const {
    // The lane may have gone since the last step: never read through a stale pointer.
    const Curve* lane = Lane.get();
    if (!points_ || !lane || &lane->points != points_ || starts_.size() != SegmentCount()) return kNoGap;
    float best = kNoGap;
    const size_t n = starts_.size();
    for (const Ref<SceneObject>& ref : Obstacles) {
        const SceneObject* other = ref.get();
        if (!other || other == &object() || !other->activeInHierarchy()) continue;
        const Vec3 p = Flat(other->transform().position());
        // Walk the lane ahead, segment by segment, and see whether the obstacle stands on it.
        float walked = 0;
        float from = distance_;
        size_t i = segment_;
        for (size_t k = 0; k < n + 1 && walked < LookAhead; ++k) {
            const Vec3 a = Flat(PointAt(std::max(from, starts_[i])));
            const Vec3 b = Flat(PointOf(i + 1));
            const Vec3 ab = b - a;
            const float len = glm::length(ab);
            if (len > 1e-5f) {
                const float t = std::clamp(glm::dot(p - a, ab) / (len * len), 0.0f, 1.0f);
                // An obstacle beside the car's own nose counts too: t = 0 on the first piece.
                const float side = glm::length(p - (a + ab * t));
                const float along = walked + t * len;
                if (side < LaneHalfWidth && along <= LookAhead && along < best) {
                    // The first piece starts at the car; something level with or behind it is not ahead.
                    const bool behind = k == 0 && t <= 0 && glm::dot(p - a, ab) < 0;
                    if (!behind) best = along;
                }
            }
            walked += len;
            if (i + 1 >= n) {
                if (!Loop) break;
                i = 0;
            } else {
                ++i;
            }
            from = starts_[i];
        }
    }
    return best;
}

void LaneFollower::OnPhysicsStep() {
    if (broken_) return;
    const Curve* lane = Lane.get();
    if (!lane || points_ != &lane->points || starts_.size() != SegmentCount()) {
        if (!Measure()) return;
    }
    const float dt = engine().time().fixedDeltaTime;
    const float free = GapAhead() - StopDistance;
    if (free <= 0) {
        speed_ = 0;  // something pulled in close: stand still rather than touch it
    } else {
        // The fastest speed from which a comfortable stop still ends before the obstacle.
        const float target = std::min(Speed, std::sqrt(2 * Braking * free));
        if (speed_ < target) speed_ = std::min(target, speed_ + Acceleration * dt);
        else speed_ = std::max(target, speed_ - 2 * Braking * dt);
    }
    if (!Loop && distance_ >= length_) speed_ = 0;
    distance_ += speed_ * dt;
    Place();
}

}  // namespace kh
