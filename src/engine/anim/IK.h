// Inverse kinematics on animated bodies: hand reach, hand poses, look-at and foot grounding, solved after the animator.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class IKSystem;
class Transform;

// Remembers the animated pose of the bones a solver changes, so each frame solves from the
// animator's pose rather than from last frame's result. A bone the animator (or anyone) has set
// since the solver wrote it is taken as the new animated pose.
class IKPoseMemo {
public:
    // Puts back the animated rotation/position of every bone still as the solver left it.
    void Restore();
    void SetLocalRotation(Transform& bone, const Quat& q);
    void SetPosition(Transform& bone, const Vec3& p);
    void Forget() { entries_.clear(); }

private:
    struct Entry {
        Ref<SceneObject> bone;
        Quat animated{1, 0, 0, 0}, written{1, 0, 0, 0};
        Vec3 animatedPos{0, 0, 0}, writtenPos{0, 0, 0};
        bool rotation = false, position = false;
    };
    Entry& EntryFor(Transform& bone);
    std::vector<Entry> entries_;
};

// Base of the IK components: registered with the IK system while enabled, solved in order of stage.
class IKSolver : public Component {
public:
    IKSolver() = default;
    IKSolver(const IKSolver& other) : Component(other) {}
    ~IKSolver() override;

    enum Stage { kFeet, kHands, kFingers, kHead, kStageCount };
    virtual Stage stage() const = 0;
    // One solve from the current (animated) pose.
    virtual void Solve(IKSystem& system) = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The bone from the Animator on this object or above (its humanoid look-up), else the
    // descendant named after the bone. Looked up once per bone, when first asked for.
    Transform* Bone(HumanBone bone);
    void ForgetBones();  // look the bones up again
    IKPoseMemo memo_;

private:
    friend class IKSystem;
    std::array<Ref<SceneObject>, static_cast<size_t>(HumanBone::Count)> bones_;
    std::array<bool, static_cast<size_t>(HumanBone::Count)> looked_{};
    IKSystem* system_ = nullptr;
    int32_t slot_ = -1;
    int stage_ = -1;  // the roster it is in
};

// One hand goal of FullBodyIK.
struct IKEffector {
    Ref<SceneObject> target;
    float positionWeight = 0;  // 0 leaves the animated pose, 1 reaches the target
    float rotationWeight = 0;  // the hand takes the target's rotation by this much
    static void Reflect(TypeBuilder<IKEffector>& t);
};

// Two-bone reach of each hand (upper arm, lower arm, hand) toward its target.
class FullBodyIK : public IKSolver {
public:
    IKEffector leftHand;
    IKEffector rightHand;

    Stage stage() const override { return kHands; }
    void Solve(IKSystem& system) override;
    static void Reflect(TypeBuilder<FullBodyIK>& t);
};

// Copies the local rotations of `poseRoot`'s descendants onto this object's descendants of the same
// names (a hand's fingers taking a grip pose).
class HandPoser : public IKSolver {
public:
    Ref<SceneObject> poseRoot;

    HandPoser() = default;
    HandPoser(const HandPoser& other) : IKSolver(other), poseRoot(other.poseRoot) {}  // a clone pairs afresh

    Stage stage() const override { return kFingers; }
    void Solve(IKSystem& system) override;
    static void Reflect(TypeBuilder<HandPoser>& t);

private:
    struct Pair {
        Ref<SceneObject> from, to;
    };
    std::vector<Pair> pairs_;
    ObjectId pairedWith_;
};

// Turns the head bone (its +Z) toward the target by `weight`, at most `maxAngle` degrees.
class LookAtIK : public IKSolver {
public:
    float weight = 0;
    Ref<SceneObject> target;
    Ref<SceneObject> head;  // optional: the Head bone when empty
    float maxAngle = 70;

    Stage stage() const override { return kHead; }
    void Solve(IKSystem& system) override;
    static void Reflect(TypeBuilder<LookAtIK>& t);
};

// Moves each foot up or down toward the ground found below it, by `weight`, bending the leg when
// the leg bones are there and shifting the foot alone otherwise. Needs the IK system's ground ray.
class GrounderIK : public IKSolver {
public:
    float weight = 1;
    float maxStep = 0.4f;  // how far a foot may rise or sink
    float footHeight = 0;  // the foot bone's height above the sole

    Stage stage() const override { return kFeet; }
    void Solve(IKSystem& system) override;
    static void Reflect(TypeBuilder<GrounderIK>& t);
};

// Solves every enabled IK component once a frame in the late phase (after the animator has posed
// the bones and OnLateFrame has run): feet, then hands, fingers, heads; enable order within each.
class IKSystem {
public:
    // Casts from `from` along unit `dir` up to `length`; true with the hit point when it meets ground.
    using GroundRay = std::function<bool(Vec3 from, Vec3 dir, float length, Vec3& hit)>;

    explicit IKSystem(Engine& engine);
    IKSystem(const IKSystem&) = delete;
    IKSystem& operator=(const IKSystem&) = delete;

    void SetGroundRay(GroundRay ray) { groundRay_ = std::move(ray); }
    const GroundRay& groundRay() const { return groundRay_; }

    void Add(IKSolver& s);
    void Remove(IKSolver& s);

private:
    void Run();
    Engine& engine_;
    GroundRay groundRay_;
    std::array<ComponentList<IKSolver, &IKSolver::slot_, ListOrder::Kept>, IKSolver::kStageCount> rosters_;
};

// The analytic two-bone solve: bends `mid` so upper-to-end spans the distance to `target`, then
// swings `upper` so `end` lies on it (as near as the chain reaches), blended by `weight`. `end` must
// be below `mid`, and `mid` below `upper`. `bendHint` picks the bend plane of a straight chain.
// Writes through `memo` when given. False when the chain has no length.
bool SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const Vec3& target, float weight,
                    const Vec3& bendHint, IKPoseMemo* memo = nullptr);

}  // namespace kh
