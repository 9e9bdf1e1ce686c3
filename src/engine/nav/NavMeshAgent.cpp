// The agent's side of the crowd: requests, read-backs and moving its object.
#include "engine/nav/NavMeshAgent.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>

#include "engine/nav/NavMesh.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/scene/Engine.h"

namespace kh {

namespace {
Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }
const dtCrowdAgent* AsAgent(const void* p) { return static_cast<const dtCrowdAgent*>(p); }
}  // namespace

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Component(other),
      speed(other.speed),
      angularSpeed(other.angularSpeed),
      acceleration(other.acceleration),
      stoppingDistance(other.stoppingDistance),
      radius(other.radius),
      height(other.height),
      updatePosition(other.updatePosition),
      updateRotation(other.updateRotation),
      isStopped(other.isStopped) {}

NavMeshAgent::~NavMeshAgent() {
    if (nav_) nav_->RemoveAgent(*this);
}

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("isStopped", &NavMeshAgent::isStopped)
        .op("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() { engine().Service<NavMesh>().AddAgent(*this); }

void NavMeshAgent::OnDisable() {
    if (nav_) nav_->RemoveAgent(*this);
    remaining_ = 0;
}

const void* NavMeshAgent::CrowdAgent() const {
    if (!nav_ || crowdIndex_ < 0 || !nav_->crowd()) return nullptr;
    const dtCrowdAgent* ag = nav_->crowd()->getAgent(crowdIndex_);
    return ag && ag->active ? ag : nullptr;
}

bool NavMeshAgent::isOnNavMesh() const {
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    return ag && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!isOnNavMesh()) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    const Vec3 extents = nav_->searchExtents();
    if (dtStatusFailed(nav_->query()->findNearestPoly(&target.x, &extents.x, &nav_->filter(), &ref, nearest)) || !ref)
        return false;
    // Followers re-issue their destination every frame: the same point keeps the route being walked
    // instead of planning it again.
    const Vec3 point = ToVec(nearest);
    if (hasDestination_ && (hasPath() || pathPending()) && glm::length(point - destination_) < 0.01f) return true;
    if (!nav_->crowd()->requestMoveTarget(crowdIndex_, ref, nearest)) return false;
    destination_ = point;
    hasDestination_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    remaining_ = 0;
    if (isOnNavMesh()) nav_->crowd()->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (updatePosition) object().transform().SetPosition(position);
    if (!nav_ || !nav_->crowd()) return false;
    if (crowdIndex_ >= 0) nav_->crowd()->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
    nav_->JoinCrowd(*this, position);  // re-plans toward the kept destination from here
    return isOnNavMesh();
}

void NavMeshAgent::SetNextPosition(const Vec3& position) {
    if (!isOnNavMesh()) return;
    dtCrowdAgent* ag = nav_->crowd()->getEditableAgent(crowdIndex_);
    ag->corridor.movePosition(&position.x, nav_->query(), &nav_->filter());
    dtVcopy(ag->npos, ag->corridor.getPos());
}

Vec3 NavMeshAgent::nextPosition() const {
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    return ag ? ToVec(ag->npos) : object().transform().position();
}

Vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    return ag ? ToVec(ag->vel) : Vec3(0);
}

Vec3 NavMeshAgent::desiredVelocity() const {
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    if (!ag || isStopped) return Vec3(0);
    return ToVec(ag->nvel);
}

void NavMeshAgent::RouteAhead(std::vector<Vec3>& out) const {
    out.clear();
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    out.push_back(ToVec(ag->npos));
    for (int i = 0; i < ag->ncorners; ++i) out.push_back(ToVec(&ag->cornerVerts[i * 3]));
    out.push_back(ToVec(ag->targetPos));
}

bool NavMeshAgent::pathPending() const {
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    if (!ag) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

void NavMeshAgent::AfterStep(float dt) {
    const dtCrowdAgent* ag = AsAgent(CrowdAgent());
    if (!ag) return;
    const Vec3 pos = ToVec(ag->npos);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // The crowd keeps only the next few corners; past them the rest is counted as the crow flies.
        float total = 0;
        Vec3 from = pos;
        for (int i = 0; i < ag->ncorners; ++i) {
            const Vec3 corner = ToVec(&ag->cornerVerts[i * 3]);
            total += glm::length(corner - from);
            from = corner;
        }
        const bool reachesEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
        if (!reachesEnd) total += glm::length(ToVec(ag->targetPos) - from);
        remaining_ = total;
    } else if (!pathPending()) {
        remaining_ = 0;
    }
    if (updatePosition) object().transform().SetPosition(pos);
    if (updateRotation) {
        const Vec3 v = ToVec(ag->vel);
        if (v.x * v.x + v.z * v.z > 1e-4f) {
            Transform& t = object().transform();
            const float want = std::atan2(v.x, v.z);
            const float have = glm::radians(t.eulerAngles().y);
            float turn = std::remainder(want - have, 2 * glm::pi<float>());
            const float most = glm::radians(angularSpeed) * dt;
            turn = std::clamp(turn, -most, most);
            t.SetEulerAngles(Vec3(0, glm::degrees(have + turn), 0));
        }
    }
}

NavMeshObstacle::~NavMeshObstacle() {
    if (nav_) nav_->RemoveObstacle(*this);
}

void NavMeshObstacle::OnEnable() { engine().Service<NavMesh>().AddObstacle(*this); }

int NavMeshObstacle::circleCount() const {
    const float r = std::max(radius, 0.01f);
    const float span = length - 2 * r;  // between the end circles' centres
    if (!(span > 0)) return 1;
    // Circles no further apart than a radius, so nothing slips between them.
    return std::min(kMaxCircles, static_cast<int>(std::ceil(span / r)) + 1);
}

Vec3 NavMeshObstacle::CircleCentre(int index) const {
    const Transform& t = object().transform();
    const int count = circleCount();
    if (count <= 1 || index < 0 || index >= count) return t.position();
    const float span = length - 2 * std::max(radius, 0.01f);
    Vec3 forward = t.forward();
    forward.y = 0;
    const float flat = glm::length(forward);
    forward = flat > 1e-6f ? forward / flat : Vec3(0, 0, 1);
    return t.position() + forward * (span * (static_cast<float>(index) / static_cast<float>(count - 1) - 0.5f));
}

void NavMeshObstacle::OnDisable() {
    if (nav_) nav_->RemoveObstacle(*this);
}

}  // namespace kh
