// The IK solvers and the late-phase system that runs them.
#include "engine/anim/IK.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

namespace {

// Solvers pose bones after the animator, once per late phase. IKSystem::Run walks its rosters
// stage by stage and calls Solve on each live, enabled solver. Each Solve first puts the animated
// pose back through its IKPoseMemo, reads bones and targets, then writes new local rotations
// through the same memo, so results do not build up from frame to frame. Arms and legs share
// SolveTwoBoneIK, and bones come from the cached look-up in IKSolver::Bone. Solvers join and leave
// a roster in OnEnable and OnDisable, and the destructor leaves it too.
constexpr float kEpsilon = 1e-5f;

// In radians, 0 to pi. Both vectors must have length, since normalizing a zero vector gives NaN.
// The clamp is needed because rounding can push the dot product of parallel vectors just past 1,
// where acos is NaN too.
float AngleBetween(const Vec3& a, const Vec3& b) {
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

// Any unit vector perpendicular to unit `v`.
Vec3 Perpendicular(const Vec3& v) {
    // Crossing with a nearly parallel vector gives almost zero, so the helper axis changes when
    // `v` lies close to x: for (1, 0, 0) the test fails and kUp is used.
    const Vec3 other = std::abs(v.x) < 0.9f ? kRight : kUp;
    return glm::normalize(glm::cross(v, other));
}

// Depth first, a child before its own children, so the first live match in that order wins. The
// root itself is not tested, and a dead child hides everything below it.
SceneObject* FindDescendant(SceneObject& root, std::string_view name) {
    for (SceneObject* child : root.children()) {
        if (!child->alive()) continue;
        if (child->name == name) return child;
        if (SceneObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// Each name is searched for in the whole of `to`, so the two hierarchies need not have the same
// shape. A child without a match is left out, but its own children are still tried. Two children
// of the same name pair with the same bone, and the later pair is then written last.
void CollectPairs(SceneObject& from, SceneObject& to, std::vector<std::pair<SceneObject*, SceneObject*>>& out) {
    for (SceneObject* child : from.children()) {
        if (!child->alive()) continue;
        if (SceneObject* match = FindDescendant(to, child->name)) out.emplace_back(child, match);
        CollectPairs(*child, to, out);
    }
}

}  // namespace

// ---- Pose memo --------------------------------------------------------------------------------

IKPoseMemo::Entry& IKPoseMemo::EntryFor(Transform& bone) {
    // The returned reference points into the vector, so it holds only until another entry is
    // added. Entries stay after Restore and are reused by the next solve.
    SceneObject* boneObject = &bone.object();
    for (Entry& entry : entries_)
        if (entry.bone.get() == boneObject) return entry;
    Entry& entry = entries_.emplace_back();
    entry.bone = Ref<SceneObject>(boneObject);
    return entry;
}

// Exact equality is the test for "nobody has touched it since". Say the animator left a bone at 30
// degrees and a half-weight solve toward 50 wrote 40. If nothing writes it before the next frame,
// this returns it to 30 and the solve gives 40 again; without it the result would creep to 45,
// 47.5 and on.
void IKPoseMemo::Restore() {
    for (Entry& entry : entries_) {
        SceneObject* boneObject = entry.bone.get();
        if (!boneObject) continue;
        Transform& pose = boneObject->transform();
        if (entry.rotation && pose.localRotation() == entry.written) pose.SetLocalRotation(entry.animated);
        if (entry.position && pose.position() == entry.writtenPos) pose.SetPosition(entry.animatedPos);
        entry.rotation = entry.position = false;
    }
}

void IKPoseMemo::SetLocalRotation(Transform& bone, const Quat& rotation) {
    Entry& entry = EntryFor(bone);
    // Only the first write after a Restore records the animated value. A second write in the same
    // solve would otherwise save the solver's own result as the animation.
    if (!entry.rotation) entry.animated = bone.localRotation();
    bone.SetLocalRotation(rotation);
    // Read back from the transform rather than taken from the argument, because Restore compares
    // it with what the transform reports.
    entry.written = bone.localRotation();
    entry.rotation = true;
}

void IKPoseMemo::SetPosition(Transform& bone, const Vec3& position) {
    Entry& entry = EntryFor(bone);
    if (!entry.position) entry.animatedPos = bone.position();
    bone.SetPosition(position);
    entry.writtenPos = bone.position();
    entry.position = true;
}

// ---- Two-bone solve ---------------------------------------------------------------------------

bool SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const Vec3& target, float weight,
                    const Vec3& bendHint, IKPoseMemo* memo) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0) return true;
    const Vec3 a = upper.position(), b = mid.position(), c = end.position();
    const float upperLength = glm::length(b - a), lowerLength = glm::length(c - b);
    // Leaves before anything is changed. A zero length would make the division in the law of
    // cosines below meaningless.
    if (upperLength < kEpsilon || lowerLength < kEpsilon) return false;
    const Quat upper0 = upper.localRotation(), mid0 = mid.localRotation();

    // Distance the chain must span, kept inside what it can reach.
    const float span = std::clamp(glm::length(target - a), std::abs(upperLength - lowerLength) + kEpsilon,
                                  (upperLength + lowerLength) * (1 - 1e-4f));

    // 1. Bend the middle joint to the interior angle the law of cosines gives for that span.
    Vec3 axis = glm::cross(a - b, c - b);
    // A straight chain has no bend plane of its own, as its two bones are parallel and their cross
    // product vanishes. The hint supplies the plane, and if it also runs along the bone, any
    // perpendicular will do.
    if (glm::length(axis) < kEpsilon) axis = glm::cross(a - b, bendHint);
    if (glm::length(axis) < kEpsilon) axis = Perpendicular(glm::normalize(a - b));
    axis = glm::normalize(axis);
    const float current = AngleBetween(a - b, c - b);
    // Lengths 3 and 4 with a span of 5 give (9 + 16 - 25) / 24 = 0, a right angle. A target 10
    // away is clamped to a span of 6.9993, which leaves the joint just short of straight.
    const float wanted = std::acos(std::clamp(
        (upperLength * upperLength + lowerLength * lowerLength - span * span) / (2 * upperLength * lowerLength), -1.0f,
        1.0f));
    // The axis is in world space, so the turn goes in front of the world rotation. Turning by the
    // difference keeps whatever twist the animation gave the bone.
    mid.SetRotation(glm::angleAxis(wanted - current, axis) * mid.rotation());

    // 2. Swing the upper joint so the end lies on the line to the target.
    const Vec3 toEnd = end.position() - a, toTarget = target - a;
    // The end position was read again after the bend, which moved it. A target sitting on the
    // upper joint gives no direction, so the swing is skipped and only the bend remains.
    if (glm::length(toEnd) > kEpsilon && glm::length(toTarget) > kEpsilon) {
        const Vec3 from = glm::normalize(toEnd), to = glm::normalize(toTarget);
        Quat swing;
        // Nearly opposite directions have no reliable cross product to turn about, so a half turn
        // about any perpendicular is used.
        if (glm::dot(from, to) < -0.9999f) swing = glm::angleAxis(glm::pi<float>(), Perpendicular(from));
        else swing = glm::rotation(from, to);
        upper.SetRotation(swing * upper.rotation());
    }

    // Blend from the pose we started with.
    const Quat upperSolved = upper.localRotation(), midSolved = mid.localRotation();
    // The starting pose must be back before the memo writes, because the memo takes the bone's
    // rotation at its first write as the animated one.
    upper.SetLocalRotation(upper0);
    mid.SetLocalRotation(mid0);
    const Quat upperOut = glm::slerp(upper0, upperSolved, weight), midOut = glm::slerp(mid0, midSolved, weight);
    if (memo) {
        memo->SetLocalRotation(upper, upperOut);
        memo->SetLocalRotation(mid, midOut);
    } else {
        upper.SetLocalRotation(upperOut);
        mid.SetLocalRotation(midOut);
    }
    return true;
}

// ---- Base -------------------------------------------------------------------------------------

IKSolver::~IKSolver() {
    // Covers a solver destroyed while still listed. `system_` stays null if it was never enabled.
    if (system_) system_->Remove(*this);
}

void IKSolver::OnEnable() {
    if (!system_) system_ = &engine().Service<IKSystem>();
    system_->Add(*this);
}

void IKSolver::OnDisable() {
    if (system_) system_->Remove(*this);
    memo_.Restore();  // back to the animated pose
}

// Null for a bone that was not found or whose object has since gone. A failed look-up is
// remembered like a successful one, so it is neither repeated nor logged again until ForgetBones.
Transform* IKSolver::Bone(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    if (i >= bones_.size()) return nullptr;
    if (!looked_[i]) {
        // Once per bone, and only for the bones this solver uses. The Animator's look-up applies
        // its `bones` map and logs a missing bone itself.
        looked_[i] = true;
        if (Animator* animator = object().GetComponentInParent<Animator>(true)) {
            Transform* boneTransform = animator->GetBoneTransform(bone);
            bones_[i] = Ref<SceneObject>(boneTransform ? &boneTransform->object() : nullptr);
        } else {
            bones_[i] = Ref<SceneObject>(FindDescendant(object(), HumanBoneName(bone)));
            if (!bones_[i])
                log().Warning(std::string(TypeName()) + " on '" + object().Path() + "': no bone " +
                              HumanBoneName(bone) + " below the object");
        }
    }
    SceneObject* boneObject = bones_[i].get();
    return boneObject ? &boneObject->transform() : nullptr;
}

void IKSolver::ForgetBones() {
    looked_.fill(false);
    for (auto& bone : bones_) bone.Reset();
}

// ---- Hands ------------------------------------------------------------------------------------

void IKEffector::Reflect(TypeBuilder<IKEffector>& t) {
    t.field("target", &IKEffector::target)
        .field("positionWeight", &IKEffector::positionWeight)
        .field("rotationWeight", &IKEffector::rotationWeight);
}

// Each hand is solved on its own and skipped if it has no target, no weight or an incomplete arm.
// With only a rotation weight, the two-bone solve returns at once and just the hand turns.
void FullBodyIK::Solve(IKSystem&) {
    memo_.Restore();
    auto reach = [&](const IKEffector& effector, HumanBone upperBone, HumanBone lowerBone, HumanBone handBone) {
        SceneObject* target = effector.target.get();
        if (!target || (effector.positionWeight <= 0 && effector.rotationWeight <= 0)) return;
        Transform* upper = Bone(upperBone);
        Transform* lower = Bone(lowerBone);
        Transform* hand = Bone(handBone);
        if (!upper || !lower || !hand) return;
        const Vec3 goal = target->transform().position();
        // Elbows bend backwards and out of a straight arm.
        SolveTwoBoneIK(*upper, *lower, *hand, goal, effector.positionWeight, -transform().forward(), &memo_);
        if (effector.rotationWeight > 0) {
            const Quat parent = hand->object().parent() ? hand->object().parent()->transform().rotation()
                                                        : Quat(1, 0, 0, 0);
            // The target's world rotation is expressed in the parent's space. The parent is read
            // after the arm solve, which has just turned it: with the forearm at 30 degrees and
            // the target at 90 about the same axis, the hand needs a local 60.
            const Quat wanted = glm::inverse(parent) * target->transform().rotation();
            memo_.SetLocalRotation(*hand,
                                   glm::slerp(hand->localRotation(), wanted, std::min(1.0f, effector.rotationWeight)));
        }
    };
    reach(leftHand, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand);
    reach(rightHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand);
}

void FullBodyIK::Reflect(TypeBuilder<FullBodyIK>& t) {
    t.field("leftHand", &FullBodyIK::leftHand).field("rightHand", &FullBodyIK::rightHand);
}

// ---- Fingers ----------------------------------------------------------------------------------

void HandPoser::Solve(IKSystem&) {
    memo_.Restore();
    SceneObject* root = poseRoot.get();
    if (!root) return;
    // Pairs are rebuilt only when the root's identity changes. Forgetting the memo loses nothing,
    // because Restore has already put the old bones back.
    if (!(root->id() == pairedWith_)) {
        // Matched by name once per pose, not per frame.
        pairedWith_ = root->id();
        pairs_.clear();
        memo_.Forget();
        std::vector<std::pair<SceneObject*, SceneObject*>> found;
        CollectPairs(*root, object(), found);
        for (auto& [from, to] : found) pairs_.push_back({Ref<SceneObject>(from), Ref<SceneObject>(to)});
    }
    for (const Pair& pair : pairs_) {
        SceneObject* from = pair.from.get();
        SceneObject* to = pair.to.get();
        if (from && to) memo_.SetLocalRotation(to->transform(), from->transform().localRotation());
    }
}

void HandPoser::Reflect(TypeBuilder<HandPoser>& t) { t.field("poseRoot", &HandPoser::poseRoot); }

// ---- Head -------------------------------------------------------------------------------------

void LookAtIK::Solve(IKSystem&) {
    memo_.Restore();
    SceneObject* goal = target.get();
    const float amount = std::clamp(weight, 0.0f, 1.0f);
    if (!goal || amount <= 0) return;
    Transform* bone = head ? &head->transform() : Bone(HumanBone::Head);
    if (!bone) return;
    const Vec3 facing = bone->rotation() * kForward;
    const Vec3 toGoal = goal->transform().position() - bone->position();
    if (glm::length(toGoal) < kEpsilon) return;
    // The limit counts from the animated facing, and a negative one acts as 0. A target 100
    // degrees away with a limit of 70 and a weight of 0.5 turns the head 35.
    const float angle = std::min(AngleBetween(facing, toGoal), glm::radians(std::max(0.0f, maxAngle)));
    Vec3 axis = glm::cross(facing, toGoal);
    // Facing and goal on one line give no axis. Straight ahead needs no turn, and directly behind
    // turns about up.
    if (glm::length(axis) < kEpsilon) {
        if (glm::dot(facing, toGoal) > 0) return;  // already facing it
        axis = kUp;
    }
    const Quat turn = glm::angleAxis(angle * amount, glm::normalize(axis));
    const Quat parent = bone->object().parent() ? bone->object().parent()->transform().rotation() : Quat(1, 0, 0, 0);
    // `turn` is in world space, so it is applied to the world rotation first and the result
    // brought into the parent's space.
    memo_.SetLocalRotation(*bone, glm::inverse(parent) * (turn * bone->rotation()));
}

void LookAtIK::Reflect(TypeBuilder<LookAtIK>& t) {
    t.field("weight", &LookAtIK::weight)
        .field("target", &LookAtIK::target)
        .field("head", &LookAtIK::head)
        .field("maxAngle", &LookAtIK::maxAngle);
}

// ---- Feet -------------------------------------------------------------------------------------

void GrounderIK::Solve(IKSystem& system) {
    memo_.Restore();
    const float amount = std::clamp(weight, 0.0f, 1.0f);
    const auto& ray = system.groundRay();
    // An unset ground ray is an empty std::function, and calling it would throw.
    if (amount <= 0 || !ray || maxStep <= 0) return;
    auto ground = [&](HumanBone upperBone, HumanBone lowerBone, HumanBone footBone) {
        Transform* foot = Bone(footBone);
        if (!foot) return;
        const Vec3 at = foot->position();
        Vec3 hit;
        // With a step of 0.4 and a foot height of 0.1, the ray starts 0.5 above the foot bone and
        // ends 0.4 below it, covering the range the foot may move in.
        if (!ray(at + kUp * (maxStep + footHeight), -kUp, 2 * maxStep + footHeight, hit)) return;
        // A foot bone at 1.0 over ground at 1.2 with a foot height of 0.1 should rise 0.3; at half
        // weight it rises 0.15.
        const float rise = std::clamp(hit.y + footHeight - at.y, -maxStep, maxStep) * amount;
        if (std::abs(rise) < kEpsilon) return;
        // The weight is already in `rise`, which is why the leg solve below runs at full weight.
        const Vec3 goal = at + kUp * rise;
        Transform* upper = Bone(upperBone);
        Transform* lower = Bone(lowerBone);
        // Knees bend forwards.
        if (upper && lower) SolveTwoBoneIK(*upper, *lower, *foot, goal, 1, transform().forward(), &memo_);
        else memo_.SetPosition(*foot, goal);
    };
    ground(HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot);
    ground(HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot);
}

void GrounderIK::Reflect(TypeBuilder<GrounderIK>& t) {
    t.field("weight", &GrounderIK::weight)
        .field("maxStep", &GrounderIK::maxStep)
        .field("footHeight", &GrounderIK::footHeight);
}

// ---- The system -------------------------------------------------------------------------------

IKSystem::IKSystem(Engine& engine) : engine_(engine) {
    // The callback keeps `this`, so the system must stay at its address for as long as the engine
    // may run the phase.
    engine_.AddSystem(Phase::Late, [this](Engine&) { Run(); });
}

void IKSystem::Add(IKSolver& s) {
    const int stage = s.stage();
    // A slot of 0 or more means the solver is already listed, so adding it twice has no effect.
    if (stage < 0 || stage >= IKSolver::kStageCount || s.slot_ >= 0) return;
    s.stage_ = stage;
    rosters_[stage].Add(s);
}

void IKSystem::Remove(IKSolver& s) {
    // The stage it was added under: this also runs from ~IKSolver, when stage() can no longer be called.
    if (s.stage_ >= 0 && s.stage_ < IKSolver::kStageCount) rosters_[s.stage_].Remove(s);
}

// Stage values index the array, so the enum's order is the solve order. Hands are placed before
// the fingers on them are posed.
void IKSystem::Run() {
    for (auto& roster : rosters_)
        roster.ForEach([this](IKSolver& s) {
            if (s.alive() && s.isActiveAndEnabled()) s.Solve(*this);
        });
}

}  // namespace kh
