// The IK solvers and the late-phase system that runs them.
#include "engine/anim/IK.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

namespace {

constexpr float kEpsilon = 1e-5f;

float AngleBetween(const Vec3& a, const Vec3& b) {
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

// Any unit vector perpendicular to unit `v`.
Vec3 Perpendicular(const Vec3& v) {
    const Vec3 other = std::abs(v.x) < 0.9f ? kRight : kUp;
    return glm::normalize(glm::cross(v, other));
}

SceneObject* FindDescendant(SceneObject& root, std::string_view name) {
    for (SceneObject* c : root.children()) {
        if (!c->alive()) continue;
        if (c->name == name) return c;
        if (SceneObject* d = FindDescendant(*c, name)) return d;
    }
    return nullptr;
}

void CollectPairs(SceneObject& from, SceneObject& to, std::vector<std::pair<SceneObject*, SceneObject*>>& out) {
    for (SceneObject* c : from.children()) {
        if (!c->alive()) continue;
        if (SceneObject* match = FindDescendant(to, c->name)) out.emplace_back(c, match);
        CollectPairs(*c, to, out);
    }
}

}  // namespace

// ---- Pose memo --------------------------------------------------------------------------------

IKPoseMemo::Entry& IKPoseMemo::EntryFor(Transform& bone) {
    SceneObject* o = &bone.object();
    for (Entry& e : entries_)
        if (e.bone.get() == o) return e;
    Entry& e = entries_.emplace_back();
    e.bone = Ref<SceneObject>(o);
    return e;
}

void IKPoseMemo::Restore() {
    for (Entry& e : entries_) {
        SceneObject* o = e.bone.get();
        if (!o) continue;
        Transform& t = o->transform();
        if (e.rotation && t.localRotation() == e.written) t.SetLocalRotation(e.animated);
        if (e.position && t.position() == e.writtenPos) t.SetPosition(e.animatedPos);
        e.rotation = e.position = false;
    }
}

void IKPoseMemo::SetLocalRotation(Transform& bone, const Quat& q) {
    Entry& e = EntryFor(bone);
    if (!e.rotation) e.animated = bone.localRotation();
    bone.SetLocalRotation(q);
    e.written = bone.localRotation();
    e.rotation = true;
}

void IKPoseMemo::SetPosition(Transform& bone, const Vec3& p) {
    Entry& e = EntryFor(bone);
    if (!e.position) e.animatedPos = bone.position();
    bone.SetPosition(p);
    e.writtenPos = bone.position();
    e.position = true;
}

// ---- Two-bone solve ---------------------------------------------------------------------------

bool SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const Vec3& target, float weight,
                    const Vec3& bendHint, IKPoseMemo* memo) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0) return true;
    const Vec3 a = upper.position(), b = mid.position(), c = end.position();
    const float lab = glm::length(b - a), lbc = glm::length(c - b);
    if (lab < kEpsilon || lbc < kEpsilon) return false;
    const Quat upper0 = upper.localRotation(), mid0 = mid.localRotation();

    // Distance the chain must span, kept inside what it can reach.
    const float lat = std::clamp(glm::length(target - a), std::abs(lab - lbc) + kEpsilon, (lab + lbc) * (1 - 1e-4f));

    // 1. Bend the middle joint to the interior angle the law of cosines gives for that span.
    Vec3 axis = glm::cross(a - b, c - b);
    if (glm::length(axis) < kEpsilon) axis = glm::cross(a - b, bendHint);
    if (glm::length(axis) < kEpsilon) axis = Perpendicular(glm::normalize(a - b));
    axis = glm::normalize(axis);
    const float current = AngleBetween(a - b, c - b);
    const float wanted = std::acos(std::clamp((lab * lab + lbc * lbc - lat * lat) / (2 * lab * lbc), -1.0f, 1.0f));
    mid.SetRotation(glm::angleAxis(wanted - current, axis) * mid.rotation());

    // 2. Swing the upper joint so the end lies on the line to the target.
    const Vec3 toEnd = end.position() - a, toTarget = target - a;
    if (glm::length(toEnd) > kEpsilon && glm::length(toTarget) > kEpsilon) {
        const Vec3 from = glm::normalize(toEnd), to = glm::normalize(toTarget);
        Quat swing;
        if (glm::dot(from, to) < -0.9999f) swing = glm::angleAxis(glm::pi<float>(), Perpendicular(from));
        else swing = glm::rotation(from, to);
        upper.SetRotation(swing * upper.rotation());
    }

    // Blend from the pose we started with.
    const Quat upperSolved = upper.localRotation(), midSolved = mid.localRotation();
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

Transform* IKSolver::Bone(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    if (i >= bones_.size()) return nullptr;
    if (!looked_[i]) {
        // Once per bone, and only for the bones this solver uses. The Animator's look-up applies
        // its `bones` map and logs a missing bone itself.
        looked_[i] = true;
        if (Animator* animator = object().GetComponentInParent<Animator>(true)) {
            Transform* t = animator->GetBoneTransform(bone);
            bones_[i] = Ref<SceneObject>(t ? &t->object() : nullptr);
        } else {
            bones_[i] = Ref<SceneObject>(FindDescendant(object(), HumanBoneName(bone)));
            if (!bones_[i])
                log().Warning(std::string(TypeName()) + " on '" + object().Path() + "': no bone " + HumanBoneName(bone) +
                              " below the object");
        }
    }
    SceneObject* o = bones_[i].get();
    return o ? &o->transform() : nullptr;
}

void IKSolver::ForgetBones() {
    looked_.fill(false);
    for (auto& b : bones_) b.Reset();
}

// ---- Hands ------------------------------------------------------------------------------------

void IKEffector::Reflect(TypeBuilder<IKEffector>& t) {
    t.field("target", &IKEffector::target)
        .field("positionWeight", &IKEffector::positionWeight)
        .field("rotationWeight", &IKEffector::rotationWeight);
}

void FullBodyIK::Solve(IKSystem&) {
    memo_.Restore();
    auto reach = [&](const IKEffector& e, HumanBone upperBone, HumanBone lowerBone, HumanBone handBone) {
        SceneObject* target = e.target.get();
        if (!target || (e.positionWeight <= 0 && e.rotationWeight <= 0)) return;
        Transform* upper = Bone(upperBone);
        Transform* lower = Bone(lowerBone);
        Transform* hand = Bone(handBone);
        if (!upper || !lower || !hand) return;
        const Vec3 goal = target->transform().position();
        // Elbows bend backwards and out of a straight arm.
        SolveTwoBoneIK(*upper, *lower, *hand, goal, e.positionWeight, -transform().forward(), &memo_);
        if (e.rotationWeight > 0) {
            const Quat parent = hand->object().parent() ? hand->object().parent()->transform().rotation() : Quat(1, 0, 0, 0);
            const Quat wanted = glm::inverse(parent) * target->transform().rotation();
            memo_.SetLocalRotation(*hand, glm::slerp(hand->localRotation(), wanted, std::min(1.0f, e.rotationWeight)));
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
    if (!(root->id() == pairedWith_)) {
        // Matched by name once per pose, not per frame.
        pairedWith_ = root->id();
        pairs_.clear();
        memo_.Forget();
        std::vector<std::pair<SceneObject*, SceneObject*>> found;
        CollectPairs(*root, object(), found);
        for (auto& [from, to] : found) pairs_.push_back({Ref<SceneObject>(from), Ref<SceneObject>(to)});
    }
    for (const Pair& p : pairs_) {
        SceneObject* from = p.from.get();
        SceneObject* to = p.to.get();
        if (from && to) memo_.SetLocalRotation(to->transform(), from->transform().localRotation());
    }
}

void HandPoser::Reflect(TypeBuilder<HandPoser>& t) { t.field("poseRoot", &HandPoser::poseRoot); }

// ---- Head -------------------------------------------------------------------------------------

void LookAtIK::Solve(IKSystem&) {
    memo_.Restore();
    SceneObject* goal = target.get();
    const float w = std::clamp(weight, 0.0f, 1.0f);
    if (!goal || w <= 0) return;
    Transform* bone = head ? &head->transform() : Bone(HumanBone::Head);
    if (!bone) return;
    const Vec3 facing = bone->rotation() * kForward;
    const Vec3 toGoal = goal->transform().position() - bone->position();
    if (glm::length(toGoal) < kEpsilon) return;
    const float angle = std::min(AngleBetween(facing, toGoal), glm::radians(std::max(0.0f, maxAngle)));
    Vec3 axis = glm::cross(facing, toGoal);
    if (glm::length(axis) < kEpsilon) {
        if (glm::dot(facing, toGoal) > 0) return;  // already facing it
        axis = kUp;
    }
    const Quat turn = glm::angleAxis(angle * w, glm::normalize(axis));
    const Quat parent = bone->object().parent() ? bone->object().parent()->transform().rotation() : Quat(1, 0, 0, 0);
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
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const auto& ray = system.groundRay();
    if (w <= 0 || !ray || maxStep <= 0) return;
    auto ground = [&](HumanBone upperBone, HumanBone lowerBone, HumanBone footBone) {
        Transform* foot = Bone(footBone);
        if (!foot) return;
        const Vec3 at = foot->position();
        Vec3 hit;
        if (!ray(at + kUp * (maxStep + footHeight), -kUp, 2 * maxStep + footHeight, hit)) return;
        const float rise = std::clamp(hit.y + footHeight - at.y, -maxStep, maxStep) * w;
        if (std::abs(rise) < kEpsilon) return;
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
    t.field("weight", &GrounderIK::weight).field("maxStep", &GrounderIK::maxStep).field("footHeight", &GrounderIK::footHeight);
}

// ---- The system -------------------------------------------------------------------------------

IKSystem::IKSystem(Engine& engine) : engine_(engine) {
    for (int i = 0; i < IKSolver::kStageCount; ++i) rosters_.emplace_back(&IKSolver::slot_);
    engine_.AddSystem(Phase::Late, [this](Engine&) { Run(); });
}

void IKSystem::Add(IKSolver& s) {
    const int stage = s.stage();
    if (stage < 0 || stage >= IKSolver::kStageCount || s.slot_ >= 0) return;
    s.stage_ = stage;
    rosters_[stage].Add(s);
}

void IKSystem::Remove(IKSolver& s) {
    // The stage it was added under: this also runs from ~IKSolver, when stage() can no longer be called.
    if (s.stage_ >= 0 && s.stage_ < IKSolver::kStageCount) rosters_[s.stage_].Remove(s);
}

void IKSystem::Run() {
    for (auto& roster : rosters_)
        roster.Run([this](IKSolver& s) {
            if (s.alive() && s.isActiveAndEnabled()) s.Solve(*this);
        });
}

}  // namespace kh
