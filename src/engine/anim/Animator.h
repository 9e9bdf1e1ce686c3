// The Animator component: runs an animator controller's state machines on its object, moves it by root motion, poses
// limbs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class Transform;
class AnimatorSystem;

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    Count
};

// "LeftUpperArm" for HumanBone::LeftUpperArm; "" for Count.
const char* HumanBoneName(HumanBone bone);
bool HumanBoneFromName(std::string_view name, HumanBone& out);

// One entry of an Animator's `bones` field: humanoid bone `bone` is the descendant named `object`.
struct AnimatorBoneMapping {
    static constexpr std::string_view kContentName = "AnimatorBone";
    std::string bone;
    std::string object;
    static void Reflect(TypeBuilder<AnimatorBoneMapping>& t);
};

class Animator : public Component {
public:
    // ---- Scene fields ----
    std::string controller;  // asset name: content/animators/<controller>.json
    bool applyRootMotion = true;
    float speed = 1;  // playback rate of every layer; below 0 counts as 0
    std::vector<AnimatorBoneMapping> bones;

    Animator() = default;
    Animator(const Animator& other);  // scene fields only; a clone binds afresh
    ~Animator() override;

    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    // ---- States ----
    // Play and cross-fade requests take effect at the layer's next evaluation (this frame's
    // animation phase when made before it). A later request in the same frame replaces an earlier.
    // Layer -1 means layer 0.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    void Play(int stateId, int layer = -1, float normalizedTime = 0);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = 0);
    void CrossFadeInFixedTime(int stateId, float seconds, int layer = 0);

    // During a cross-fade the current state is the one being left.
    bool IsCurrentState(int layer, std::string_view state) const;
    bool IsCurrentState(int layer, int stateId) const;
    const std::string& CurrentStateName(int layer) const;  // "" without a controller
    // Whole loops plus the fraction of the clip: 2.25 is a quarter into the third loop.
    float GetCurrentStateNormalizedTime(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // ---- Parameters (ids from StringToHash; the name forms hash on each call) ----
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    // Critically damped approach to `value` with smoothing time `dampTime` over `deltaTime` seconds
    // (see docs/animators.md for the formula); dampTime <= 0 sets the value at once.
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
        SetFloat(StringToHash(name), value, dampTime, deltaTime);
    }
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    // A trigger stays set until a transition it is a condition of fires, or it is reset.
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }

    // ---- Controller ----
    // Swaps the state machine (parameters back to the new controller's defaults, each layer in its
    // default state); "" removes it and the animator then does nothing. Posed limbs return to the
    // rotations they had when the old controller was bound.
    void SetController(std::string_view name);
    const AnimatorController* RuntimeController() const { return controller_.get(); }

    // ---- Bones and root motion ----
    // The descendant named after the bone (or as `bones` maps it), looked up once at start. Null,
    // with one log line per bone, when there is none.
    Transform* GetBoneTransform(HumanBone bone);
    // Looks the bones up again (after the hierarchy changed).
    void RebindBones();
    // This frame's root motion: world-space displacement and rotation about world up.
    Vec3 deltaPosition() const { return deltaPosition_; }
    Quat deltaRotation() const { return deltaRotation_; }

    // One evaluation step of `dt` scaled seconds; the animation system calls it once a frame.
    void Evaluate(float dt);

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Animator>& t);

private:
    friend class AnimatorSystem;
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // of damped SetFloat
    };
    struct LayerRuntime {
        int state = -1;
        double time = 0;  // normalised, growing through loops
        int next = -1;    // cross-fade target, -1 when none
        double nextTime = 0;
        float fade = 0;
        float fadeDuration = 0;
        bool entered = false;  // OnStateEnter of `state` has run
        // A pending Play (fade < 0) or cross-fade request.
        int requestState = -1;
        float requestTime = 0;
        float requestFade = -1;
    };
    struct EventTarget {
        Ref<Component> target;
        const OpInfo* op = nullptr;
        ArgValue arg;
    };
    struct Limb {
        Ref<SceneObject> object;
        Quat base{1, 0, 0, 0};
        Quat pose{1, 0, 0, 0};
        Vec3 basePosition{0, 0, 0};
        Vec3 shift{0, 0, 0};
        bool moves = false;  // some state offsets it: its position is written too
    };
    enum class Hook { Enter, Update, Exit };

    void EnsureBound();
    void Bind();
    void RestoreLimbs();
    void CacheBones();
    bool StepLayer(const AnimatorController& c, size_t li, float step, uint32_t serial);
    bool ApplyRequest(const AnimatorController& c, size_t li, uint32_t serial);
    bool EvaluateTransitions(const AnimatorController& c, size_t li, double prev, uint32_t serial);
    bool StartTransition(const AnimatorController& c, size_t li, int to, float duration, uint32_t serial);
    bool CallBehaviours(const AnimatorStateDef& s, size_t li, Hook hook, uint32_t serial);
    bool FireEvents(const AnimatorController& c, const AnimatorStateDef& s, double from, double to, uint32_t serial);
    bool FireEvent(const AnimatorController& c, const AnimatorStateDef& s, const AnimationEventDef& e, uint32_t serial);
    void RebuildEventTargets(const AnimatorController& c);
    void AddRootMotion(const AnimatorStateDef& s, double from, double to, float weight, float step);
    void ApplyPose(const AnimatorController& c);
    bool DeliverRootMotion(uint32_t serial);
    bool ConditionHolds(const TransitionCondition& cond) const;
    int ParamIndex(int id, AnimatorParamType want, bool triggerToo = false) const;
    int StateIndex(int layer, int stateId, const char* call) const;
    int CheckedLayer(int layer, const char* call) const;
    void WarnOnce(int64_t key, const std::string& text) const;
    std::string Where() const;
    void PlayOp(const std::string& state) { Play(state); }
    void SetTriggerOp(const std::string& name) { SetTrigger(name); }
    void ResetTriggerOp(const std::string& name) { ResetTrigger(name); }
    void SetControllerOp(const std::string& name) { SetController(name); }

    std::shared_ptr<const AnimatorController> controller_;
    bool limbsPending_ = false;  // some limbs were not found at bind time
    bool FindLimbs(const AnimatorController& c, bool report);
    std::vector<ParamValue> params_;
    std::vector<LayerRuntime> layers_;
    std::vector<std::unique_ptr<StateBehaviour>> behaviours_;  // flat, grouped by state
    std::vector<int> behaviourStart_;                          // per flat state, one past the end too
    std::vector<std::unique_ptr<StateBehaviour>> retired_;     // swapped out inside a callback
    std::vector<EventTarget> eventTargets_;
    std::vector<int> eventTargetStart_;  // per event, one past the end too
    std::vector<uint8_t> eventWarned_;
    size_t eventComponentCount_ = 0;
    bool eventsDirty_ = true;
    std::vector<Limb> limbs_;
    std::array<Ref<SceneObject>, static_cast<size_t>(HumanBone::Count)> bones_;
    std::array<bool, static_cast<size_t>(HumanBone::Count)> boneWarned_{};
    bool bonesCached_ = false;
    Vec3 localMotion_{0, 0, 0};
    float turnDegrees_ = 0;
    Vec3 deltaPosition_{0, 0, 0};
    Quat deltaRotation_{1, 0, 0, 0};
    bool bound_ = false;
    uint32_t bindSerial_ = 0;  // bumps on every (re)bind; callbacks that swap the controller end the step
    mutable std::vector<int64_t> warned_;
    AnimatorSystem* system_ = nullptr;
    int32_t systemSlot_ = -1;
};

// Runs every enabled animator once a frame in the animation phase, in enable order.
class AnimatorSystem {
public:
    explicit AnimatorSystem(Engine& engine);
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    void Add(Animator& a);
    void Remove(Animator& a);
    size_t count() const { return roster_.size(); }

private:
    void Run();
    Engine& engine_;
    ComponentList<Animator, &Animator::systemSlot_, ListOrder::Kept> roster_;
};

}  // namespace kh
