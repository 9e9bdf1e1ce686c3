// The Animator component and the animation system that evaluates every enabled animator each frame.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

namespace {

constexpr const char* kBoneNames[] = {
    "Hips",          "Spine",         "Chest",        "UpperChest",    "Neck",          "Head",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm", "LeftHand",      "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg",  "LeftFoot",      "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes",
};
static_assert(std::size(kBoneNames) == static_cast<size_t>(HumanBone::Count));

// A loop that wraps more often than this in one frame (a huge step or a tiny clip) fires the
// events of this many loops only.
constexpr int64_t kMaxLoopsPerStep = 64;

// Warning keys: kind in the high half, id in the low half.
enum WarnKind : int64_t { kWarnParam = 1, kWarnParamType, kWarnState, kWarnLayer, kWarnController };
int64_t Key(WarnKind kind, int id) { return (static_cast<int64_t>(kind) << 32) | static_cast<uint32_t>(id); }

SceneObject* FindDescendant(SceneObject& root, std::string_view name) {
    for (SceneObject* c : root.children()) {
        if (!c->alive()) continue;
        if (c->name == name) return c;
        if (SceneObject* d = FindDescendant(*c, name)) return d;
    }
    return nullptr;
}

const char* TypeWord(AnimatorParamType t) {
    switch (t) {
        case AnimatorParamType::Float: return "a float";
        case AnimatorParamType::Int: return "an int";
        case AnimatorParamType::Bool: return "a bool";
        case AnimatorParamType::Trigger: return "a trigger";
    }
    return "?";
}

// The event's constant argument in the form `op` takes; false with `why` when it does not fit.
bool FitArgument(const OpInfo& op, const AnimationEventDef& e, ArgValue& out, std::string& why) {
    out = ArgValue{};
    out.kind = op.arg;
    const nlohmann::json& a = e.arg;
    switch (op.arg) {
        case ArgKind::None:
            if (e.hasArg) { why = "takes no argument"; return false; }
            return true;
        case ArgKind::Object:
            if (e.hasArg) { why = "takes an object, which a controller cannot name"; return false; }
            return true;
        case ArgKind::Bool:
            if (!e.hasArg || !a.is_boolean()) { why = "takes true or false"; return false; }
            out.b = a.get<bool>();
            return true;
        case ArgKind::Float:
            if (!e.hasArg || !a.is_number()) { why = "takes a number"; return false; }
            out.f = a.get<float>();
            return true;
        case ArgKind::String:
            if (!e.hasArg || !a.is_string()) { why = "takes a string"; return false; }
            out.s = a.get<std::string>();
            return true;
        case ArgKind::Int:
            if (e.hasArg && a.is_number_integer()) {
                out.i = a.get<int>();
                return true;
            }
            if (e.hasArg && a.is_string()) {
                // An enum argument given by name.
                for (const auto& [_, en] : Registry().Enums())
                    if (en.name == op.argType)
                        for (const auto& [n, v] : en.values)
                            if (n == a.get<std::string>()) { out.i = v; return true; }
            }
            why = "takes " + (op.argType.empty() ? std::string("a whole number") : op.argType);
            return false;
    }
    return false;
}

}  // namespace

const char* HumanBoneName(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    return i < std::size(kBoneNames) ? kBoneNames[i] : "";
}

bool HumanBoneFromName(std::string_view name, HumanBone& out) {
    for (size_t i = 0; i < std::size(kBoneNames); ++i)
        if (name == kBoneNames[i]) {
            out = static_cast<HumanBone>(i);
            return true;
        }
    return false;
}

void AnimatorBoneMapping::Reflect(TypeBuilder<AnimatorBoneMapping>& t) {
    t.field("bone", &AnimatorBoneMapping::bone).field("object", &AnimatorBoneMapping::object);
}

// ---- Life cycle -------------------------------------------------------------------------------

Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      applyRootMotion(other.applyRootMotion),
      speed(other.speed),
      bones(other.bones) {}

Animator::~Animator() {
    if (system_) system_->Remove(*this);
}

void Animator::OnEnable() {
    if (!system_) system_ = &engine().Service<AnimatorSystem>();
    system_->Add(*this);
}

void Animator::OnDisable() {
    if (system_) system_->Remove(*this);
}

void Animator::OnStart() {
    EnsureBound();
    if (!bonesCached_) CacheBones();
}

void Animator::EnsureBound() {
    if (!bound_) Bind();
}

std::string Animator::Where() const {
    std::string s = "Animator on '" + object().Path() + "'";
    if (controller_) s += " (controller '" + controller_->name + "')";
    return s;
}

void Animator::WarnOnce(int64_t key, const std::string& text) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log().Error(text);
}

void Animator::RestoreLimbs() {
    for (Limb& l : limbs_)
        if (SceneObject* o = l.object.get()) o->transform().SetLocalRotation(l.base);
}

void Animator::Bind() {
    if (!alive()) return;  // not on an object (yet), or being destroyed
    bound_ = true;
    ++bindSerial_;
    RestoreLimbs();
    for (auto& b : behaviours_) retired_.push_back(std::move(b));
    behaviours_.clear();
    behaviourStart_.clear();
    layers_.clear();
    params_.clear();
    limbs_.clear();
    // Event receivers are rebuilt before the next event fires, never here: this may run inside an
    // event call whose argument still points into them.
    eventWarned_.clear();
    eventsDirty_ = true;
    localMotion_ = {0, 0, 0};
    turnDegrees_ = 0;
    controller_.reset();
    if (controller.empty()) return;

    std::string error;
    controller_ = engine().Service<AnimatorControllerCache>().Get(controller, error);
    if (!controller_) {
        log().Error("Animator on '" + object().Path() + "': " + error);
        return;
    }
    const AnimatorController& c = *controller_;
    params_.resize(c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        params_[i].f = c.parameters[i].defaultFloat;
        params_[i].i = c.parameters[i].defaultInt;
        params_[i].b = c.parameters[i].defaultBool;
    }
    layers_.resize(c.layers.size());
    for (size_t i = 0; i < c.layers.size(); ++i) layers_[i].state = c.layers[i].defaultState;

    behaviourStart_.reserve(c.stateCount + 1);
    behaviours_.reserve(c.behaviourCount);
    for (int flat = 0; flat < c.stateCount; ++flat) {
        behaviourStart_.push_back(static_cast<int>(behaviours_.size()));
        for (const StateBehaviourDef& b : c.FlatState(flat)->behaviours) {
            try {
                behaviours_.push_back(b.type->make(b.fields));
            } catch (const FieldError& e) {  // checked when the file loaded; kept safe all the same
                log().Error(Where() + ": state behaviour " + b.type->name + ": " + e.what());
            }
        }
    }
    behaviourStart_.push_back(static_cast<int>(behaviours_.size()));

    limbs_.resize(c.limbs.size());
    limbsPending_ = !FindLimbs(c, false);
}

// A limb can be missing at bind time because its model is elsewhere for a moment (a cutscene puts
// the model back just after the controller): what is missing is looked for again at the first
// evaluation, and only reported then.
bool Animator::FindLimbs(const AnimatorController& c, bool report) {
    bool all = true;
    for (size_t i = 0; i < c.limbs.size() && i < limbs_.size(); ++i) {
        if (limbs_[i].object) continue;
        std::string_view name = c.limbs[i];
        for (const auto& m : bones)
            if (m.bone == name) name = m.object;
        SceneObject* o = FindDescendant(object(), name);
        if (!o) {
            if (report) log().Warning(Where() + ": no limb '" + std::string(name) + "' below the object to pose");
            all = false;
            continue;
        }
        limbs_[i].object = Ref<SceneObject>(o);
        limbs_[i].base = o->transform().localRotation();
    }
    return all;
}

void Animator::SetController(std::string_view name) {
    controller = std::string(name);
    Bind();
}

// ---- Bones ------------------------------------------------------------------------------------

void Animator::CacheBones() {
    bonesCached_ = true;
    for (const auto& m : bones) {
        HumanBone b;
        if (!HumanBoneFromName(m.bone, b)) log().Error(Where() + ": 'bones' names no humanoid bone '" + m.bone + "'");
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        std::string_view name = kBoneNames[i];
        for (const auto& m : bones)
            if (m.bone == kBoneNames[i]) name = m.object;
        bones_[i] = Ref<SceneObject>(FindDescendant(object(), name));
    }
}

void Animator::RebindBones() {
    boneWarned_.fill(false);
    CacheBones();
}

Transform* Animator::GetBoneTransform(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    if (i >= bones_.size()) {
        log().Error(Where() + ": GetBoneTransform of a bone out of range (" + std::to_string(i) + ")");
        return nullptr;
    }
    if (!bonesCached_) CacheBones();
    if (SceneObject* o = bones_[i].get(); o && o->alive()) return &o->transform();
    if (!boneWarned_[i]) {
        boneWarned_[i] = true;
        log().Warning(Where() + ": no bone " + kBoneNames[i] + " below the object");
    }
    return nullptr;
}

// ---- Parameters -------------------------------------------------------------------------------

int Animator::ParamIndex(int id, AnimatorParamType want, bool triggerToo) const {
    // A getter may be the first call, before start: bind then, as a setter would.
    if (!bound_) const_cast<Animator*>(this)->Bind();
    if (!controller_) return -1;
    const int index = controller_->FindParameter(id);
    if (index < 0) {
        WarnOnce(Key(kWarnParam, id), Where() + ": no parameter with id " + std::to_string(id));
        return -1;
    }
    const AnimatorParamType have = controller_->parameters[index].type;
    if (have != want && !(triggerToo && have == AnimatorParamType::Trigger)) {
        WarnOnce(Key(kWarnParamType, id), Where() + ": parameter '" + controller_->parameters[index].name + "' is " +
                                              TypeWord(have) + ", not " + TypeWord(want));
        return -1;
    }
    return index;
}

void Animator::SetBool(int id, bool value) {
    EnsureBound();
    if (int i = ParamIndex(id, AnimatorParamType::Bool); i >= 0) params_[i].b = value;
}
bool Animator::GetBool(int id) const {
    const int i = ParamIndex(id, AnimatorParamType::Bool, true);
    return i >= 0 && params_[i].b;
}
void Animator::SetFloat(int id, float value) {
    EnsureBound();
    if (int i = ParamIndex(id, AnimatorParamType::Float); i >= 0) {
        params_[i].f = value;
        params_[i].velocity = 0;
    }
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    EnsureBound();
    const int i = ParamIndex(id, AnimatorParamType::Float);
    if (i < 0) return;
    ParamValue& p = params_[i];
    if (dampTime <= 0) {
        p.f = value;
        p.velocity = 0;
        return;
    }
    if (deltaTime <= 0) return;
    // Exact step of a critically damped spring with angular frequency 2 / dampTime.
    const float omega = 2.0f / dampTime;
    const float change = p.f - value;
    const float temp = p.velocity + omega * change;
    const float decay = std::exp(-omega * deltaTime);
    p.f = value + (change + temp * deltaTime) * decay;
    p.velocity = (p.velocity - omega * temp * deltaTime) * decay;
}
float Animator::GetFloat(int id) const {
    const int i = ParamIndex(id, AnimatorParamType::Float);
    return i >= 0 ? params_[i].f : 0.0f;
}
void Animator::SetInteger(int id, int value) {
    EnsureBound();
    if (int i = ParamIndex(id, AnimatorParamType::Int); i >= 0) params_[i].i = value;
}
int Animator::GetInteger(int id) const {
    const int i = ParamIndex(id, AnimatorParamType::Int);
    return i >= 0 ? params_[i].i : 0;
}
void Animator::SetTrigger(int id) {
    EnsureBound();
    if (int i = ParamIndex(id, AnimatorParamType::Trigger); i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(int id) {
    EnsureBound();
    if (int i = ParamIndex(id, AnimatorParamType::Trigger); i >= 0) params_[i].b = false;
}

// ---- States -----------------------------------------------------------------------------------

int Animator::CheckedLayer(int layer, const char* call) const {
    if (layer == -1) layer = 0;
    if (!bound_) const_cast<Animator*>(this)->Bind();
    if (!controller_) return -1;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        WarnOnce(Key(kWarnLayer, layer), Where() + ": " + call + " on layer " + std::to_string(layer) + ", which it does not have");
        return -1;
    }
    return layer;
}

int Animator::StateIndex(int layer, int stateId, const char* call) const {
    const int index = controller_->layers[layer].FindState(stateId);
    if (index < 0)
        WarnOnce(Key(kWarnState, stateId), Where() + ": " + call + ": no state with id " + std::to_string(stateId) +
                                               " in layer '" + controller_->layers[layer].name + "'");
    return index;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsureBound();
    const int l = CheckedLayer(layer, "Play");
    if (l < 0) return;
    if (controller_->layers[l].FindState(StringToHash(state)) < 0) {
        WarnOnce(Key(kWarnState, StringToHash(state)),
                 Where() + ": Play: no state '" + std::string(state) + "' in layer '" + controller_->layers[l].name + "'");
        return;
    }
    Play(StringToHash(state), l, normalizedTime);
}

void Animator::Play(int stateId, int layer, float normalizedTime) {
    EnsureBound();
    const int l = CheckedLayer(layer, "Play");
    if (l < 0) return;
    const int s = StateIndex(l, stateId, "Play");
    if (s < 0) return;
    LayerRuntime& L = layers_[l];
    L.requestState = s;
    L.requestTime = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    L.requestFade = -1;
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer) {
    EnsureBound();
    const int l = CheckedLayer(layer, "CrossFadeInFixedTime");
    if (l < 0) return;
    if (controller_->layers[l].FindState(StringToHash(state)) < 0) {
        WarnOnce(Key(kWarnState, StringToHash(state)), Where() + ": CrossFadeInFixedTime: no state '" + std::string(state) +
                                                           "' in layer '" + controller_->layers[l].name + "'");
        return;
    }
    CrossFadeInFixedTime(StringToHash(state), seconds, l);
}

void Animator::CrossFadeInFixedTime(int stateId, float seconds, int layer) {
    EnsureBound();
    const int l = CheckedLayer(layer, "CrossFadeInFixedTime");
    if (l < 0) return;
    const int s = StateIndex(l, stateId, "CrossFadeInFixedTime");
    if (s < 0) return;
    LayerRuntime& L = layers_[l];
    L.requestState = s;
    L.requestTime = 0;
    L.requestFade = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

bool Animator::IsCurrentState(int layer, std::string_view state) const {
    return IsCurrentState(layer, StringToHash(state));
}

bool Animator::IsCurrentState(int layer, int stateId) const {
    const int l = CheckedLayer(layer, "IsCurrentState");
    if (l < 0 || layers_[l].state < 0) return false;
    return controller_->layers[l].states[layers_[l].state].id == stateId;
}

const std::string& Animator::CurrentStateName(int layer) const {
    static const std::string kNone;
    const int l = CheckedLayer(layer, "CurrentStateName");
    if (l < 0 || layers_[l].state < 0) return kNone;
    return controller_->layers[l].states[layers_[l].state].name;
}

float Animator::GetCurrentStateNormalizedTime(int layer) const {
    const int l = CheckedLayer(layer, "GetCurrentStateNormalizedTime");
    return l < 0 ? 0.0f : static_cast<float>(layers_[l].time);
}

bool Animator::IsInTransition(int layer) const {
    const int l = CheckedLayer(layer, "IsInTransition");
    return l >= 0 && layers_[l].next >= 0;
}

// ---- Evaluation -------------------------------------------------------------------------------
// Every step that calls out (behaviours, events, OnAnimatorMove) returns false when the callee
// swapped the controller; the caller then stops at once, as its layer and state data are gone.

void Animator::Evaluate(float dt) {
    retired_.clear();
    deltaPosition_ = {0, 0, 0};
    deltaRotation_ = Quat(1, 0, 0, 0);
    localMotion_ = {0, 0, 0};
    turnDegrees_ = 0;
    EnsureBound();
    if (!controller_) return;
    if (limbsPending_) {
        limbsPending_ = false;
        FindLimbs(*controller_, true);
    }
    const std::shared_ptr<const AnimatorController> keep = controller_;  // alive while callees swap it
    const uint32_t serial = bindSerial_;
    const float step = std::max(0.0f, dt) * std::max(0.0f, speed);
    for (size_t li = 0; li < keep->layers.size(); ++li)
        if (!StepLayer(*keep, li, step, serial)) return;
    ApplyPose(*keep);
    DeliverRootMotion(serial);
}

bool Animator::CallBehaviours(const AnimatorStateDef& s, size_t li, Hook hook, uint32_t serial) {
    const int first = behaviourStart_[s.flatIndex];
    const int last = behaviourStart_[s.flatIndex + 1];
    for (int i = first; i < last; ++i) {
        StateBehaviour* b = behaviours_[i].get();
        const int layer = static_cast<int>(li);
        switch (hook) {
            case Hook::Enter: b->OnStateEnter(*this, layer); break;
            case Hook::Update: b->OnStateUpdate(*this, layer); break;
            case Hook::Exit: b->OnStateExit(*this, layer); break;
        }
        if (bindSerial_ != serial) return false;
    }
    return true;
}

bool Animator::ApplyRequest(const AnimatorController& c, size_t li, uint32_t serial) {
    LayerRuntime& L = layers_[li];
    const int to = L.requestState;
    const float time = L.requestTime;
    const float fade = L.requestFade;
    L.requestState = -1;
    const AnimatorLayerDef& def = c.layers[li];
    // Whatever was fading in is dropped; its OnStateExit runs.
    if (L.next >= 0) {
        const int dropped = L.next;
        L.next = -1;
        if (!CallBehaviours(def.states[dropped], li, Hook::Exit, serial)) return false;
    }
    if (fade > 0) return StartTransition(c, li, to, fade, serial);
    const int old = layers_[li].state;
    if (!CallBehaviours(def.states[old], li, Hook::Exit, serial)) return false;
    LayerRuntime& L2 = layers_[li];
    L2.state = to;
    L2.time = time;
    L2.entered = true;
    return CallBehaviours(def.states[to], li, Hook::Enter, serial);
}

bool Animator::StartTransition(const AnimatorController& c, size_t li, int to, float duration, uint32_t serial) {
    const AnimatorLayerDef& def = c.layers[li];
    LayerRuntime& L = layers_[li];
    if (duration <= 0) {
        const int old = L.state;
        L.state = to;
        L.time = 0;
        L.next = -1;
        if (!CallBehaviours(def.states[old], li, Hook::Exit, serial)) return false;
        return CallBehaviours(def.states[to], li, Hook::Enter, serial);
    }
    L.next = to;
    L.nextTime = 0;
    L.fade = 0;
    L.fadeDuration = duration;
    return CallBehaviours(def.states[to], li, Hook::Enter, serial);
}

bool Animator::ConditionHolds(const TransitionCondition& cond) const {
    const ParamValue& p = params_[cond.param];
    const bool isInt = controller_->parameters[cond.param].type == AnimatorParamType::Int;
    const float value = isInt ? static_cast<float>(p.i) : p.f;
    switch (cond.mode) {
        case ConditionMode::If: return p.b;
        case ConditionMode::IfNot: return !p.b;
        case ConditionMode::Greater: return value > cond.threshold;
        case ConditionMode::Less: return value < cond.threshold;
        case ConditionMode::Equals: return p.i == static_cast<int>(cond.threshold);
        case ConditionMode::NotEqual: return p.i != static_cast<int>(cond.threshold);
    }
    return false;
}

bool Animator::EvaluateTransitions(const AnimatorController& c, size_t li, double prev, uint32_t serial) {
    const AnimatorLayerDef& def = c.layers[li];
    const LayerRuntime& L = layers_[li];
    const AnimatorStateDef& cur = def.states[L.state];
    auto fires = [&](const AnimatorTransitionDef& t) {
        if (t.from == -1 && t.to == L.state && !t.canTransitionToSelf) return false;
        if (t.hasExitTime) {
            // A looping state offers an exit time below 1 once per loop; otherwise from then on.
            const double e = t.exitTime;
            const bool reached = (cur.loop && e < 1.0) ? std::floor(prev - e) < std::floor(L.time - e) : L.time >= e;
            if (!reached) return false;
        }
        for (const auto& cond : t.conditions)
            if (!ConditionHolds(cond)) return false;
        return true;
    };
    const AnimatorTransitionDef* chosen = nullptr;
    for (int i : def.anyStateTransitions)
        if (fires(def.transitions[i])) { chosen = &def.transitions[i]; break; }
    if (!chosen)
        for (int i : cur.transitions)
            if (fires(def.transitions[i])) { chosen = &def.transitions[i]; break; }
    if (!chosen) return true;
    for (const auto& cond : chosen->conditions)
        if (c.parameters[cond.param].type == AnimatorParamType::Trigger) params_[cond.param].b = false;
    return StartTransition(c, li, chosen->to, chosen->duration, serial);
}

void Animator::AddRootMotion(const AnimatorStateDef& s, double from, double to, float weight, float step) {
    if (!s.hasRootMotion || weight <= 0 || to <= from) return;
    float active = 1;
    if (!s.loop) {
        if (from >= 1) return;  // a finished clip no longer moves
        if (to > 1) active = static_cast<float>((1 - from) / (to - from));
    }
    const RootMotionDef& m = s.rootMotion;
    Vec3 v = m.constant;
    if (m.param >= 0) v += m.perUnit * params_[m.param].f;
    float turn = m.turnConstant;
    if (m.turnParam >= 0) turn += m.turnPerUnit * params_[m.turnParam].f;
    const float k = weight * active * step * s.speed;
    localMotion_ += v * k;
    turnDegrees_ += turn * k;
}

bool Animator::StepLayer(const AnimatorController& c, size_t li, float step, uint32_t serial) {
    const AnimatorLayerDef& def = c.layers[li];
    if (layers_[li].state < 0) return true;
    if (!layers_[li].entered) {
        layers_[li].entered = true;
        if (!CallBehaviours(def.states[layers_[li].state], li, Hook::Enter, serial)) return false;
    }
    if (layers_[li].requestState >= 0 && !ApplyRequest(c, li, serial)) return false;

    LayerRuntime& L = layers_[li];
    const AnimatorStateDef& cur = def.states[L.state];
    const AnimatorStateDef* next = L.next >= 0 ? &def.states[L.next] : nullptr;
    const double prev = L.time;
    L.time += static_cast<double>(step) * cur.speed / cur.length;
    const double prevNext = L.nextTime;
    float w = 0;
    if (next) {
        L.nextTime += static_cast<double>(step) * next->speed / next->length;
        // The blend weight half-way through the step: exact for the linear fade of steady motion.
        w = L.fadeDuration > 0 ? std::min(1.0f, (L.fade + step * 0.5f) / L.fadeDuration) : 1.0f;
        L.fade += step;
    }
    if (li == 0) {
        AddRootMotion(cur, prev, L.time, 1 - w, step);
        if (next) AddRootMotion(*next, prevNext, L.nextTime, w, step);
    }
    const double now = L.time, nowNext = L.nextTime;
    if (!FireEvents(c, cur, prev, now, serial)) return false;
    if (next && !FireEvents(c, *next, prevNext, nowNext, serial)) return false;

    // Transitions start only from a settled state: a cross-fade is never interrupted.
    if (layers_[li].next < 0 && !EvaluateTransitions(c, li, prev, serial)) return false;

    const int state = layers_[li].state;
    const int fading = layers_[li].next;
    if (!CallBehaviours(def.states[state], li, Hook::Update, serial)) return false;
    if (fading >= 0 && !CallBehaviours(def.states[fading], li, Hook::Update, serial)) return false;

    LayerRuntime& L2 = layers_[li];
    if (L2.next >= 0 && L2.fade >= L2.fadeDuration) {
        const int old = L2.state;
        L2.state = L2.next;
        L2.time = L2.nextTime;
        L2.next = -1;
        if (!CallBehaviours(def.states[old], li, Hook::Exit, serial)) return false;
    }
    return true;
}

bool Animator::FireEvents(const AnimatorController& c, const AnimatorStateDef& s, double from, double to,
                          uint32_t serial) {
    if (s.events.empty() || !(to > from)) return true;
    if (!s.loop) {
        for (const auto& e : s.events)
            if (e.normalized >= from && e.normalized < to && !FireEvent(c, s, e, serial)) return false;
        return true;
    }
    // Each loop crossed in [from, to) fires its events once.
    int64_t firstLoop = static_cast<int64_t>(std::floor(from));
    const int64_t lastLoop = static_cast<int64_t>(std::floor(to));
    if (lastLoop - firstLoop > kMaxLoopsPerStep) firstLoop = lastLoop - kMaxLoopsPerStep;
    for (int64_t k = firstLoop; k <= lastLoop; ++k)
        for (const auto& e : s.events) {
            const double t = static_cast<double>(k) + e.normalized;
            if (t >= from && t < to && !FireEvent(c, s, e, serial)) return false;
        }
    return true;
}

void Animator::RebuildEventTargets(const AnimatorController& c) {
    eventsDirty_ = false;
    eventTargets_.clear();
    eventTargetStart_.clear();
    eventWarned_.resize(c.eventCount, 0);
    const auto& comps = object().components();
    eventComponentCount_ = comps.size();
    std::string why;
    for (int flat = 0; flat < c.stateCount; ++flat) {
        const AnimatorStateDef& s = *c.FlatState(flat);
        for (const AnimationEventDef& e : s.events) {
            eventTargetStart_.resize(e.index + 1, static_cast<int>(eventTargets_.size()));
            for (const auto& comp : comps) {
                Script* script = dynamic_cast<Script*>(comp.get());
                if (!script || !script->alive() || !script->type()) continue;
                const OpInfo* op = script->type()->FindOp(e.call);
                if (!op || !op->invoke) continue;
                EventTarget t;
                if (!FitArgument(*op, e, t.arg, why)) {
                    if (!eventWarned_[e.index]) {
                        eventWarned_[e.index] = 1;
                        log().Error(Where() + ", state '" + s.name + "': event '" + e.call + "' at " +
                                    std::to_string(e.time) + "s: operation " + script->type()->name + "." + e.call +
                                    " " + why + "; skipped");
                    }
                    continue;
                }
                t.target = Ref<Component>(script);
                t.op = op;
                eventTargets_.push_back(std::move(t));
            }
        }
    }
    eventTargetStart_.resize(c.eventCount + 1, static_cast<int>(eventTargets_.size()));
}

bool Animator::FireEvent(const AnimatorController& c, const AnimatorStateDef& s, const AnimationEventDef& e,
                         uint32_t serial) {
    // Receivers are found once and again only when the object's components change.
    if (eventsDirty_ || object().components().size() != eventComponentCount_) RebuildEventTargets(c);
    const int first = eventTargetStart_[e.index];
    const int last = eventTargetStart_[e.index + 1];
    if (first == last) {
        if (!eventWarned_[e.index]) {
            eventWarned_[e.index] = 1;
            log().Error(Where() + ", state '" + s.name + "': no script on the object has operation '" + e.call +
                        "' for the event at " + std::to_string(e.time) + "s; skipped");
        }
        return true;
    }
    for (int i = first; i < last; ++i) {
        // Indexing again each time: a receiver may add components, which rebuilds nothing until the
        // next event, but keeps this loop off references into the vector.
        Component* target = eventTargets_[i].target.get();
        if (!target || !target->alive() || !target->enabled()) continue;
        eventTargets_[i].op->invoke(target, eventTargets_[i].arg);
        if (bindSerial_ != serial) return false;
    }
    return true;
}

void Animator::ApplyPose(const AnimatorController& c) {
    if (limbs_.empty()) return;
    for (Limb& l : limbs_) l.pose = Quat(1, 0, 0, 0);
    constexpr float kTwoPi = 6.28318530718f;
    auto addState = [&](const AnimatorStateDef& s, double time, float weight) {
        if (weight <= 0 || s.pose.empty()) return;
        const double t = s.loop ? time - std::floor(time) : std::clamp(time, 0.0, 1.0);
        for (const LimbSwingDef& sw : s.pose) {
            const float angle = sw.amplitude * std::sin(kTwoPi * (sw.frequency * static_cast<float>(t) + sw.phase));
            Limb& l = limbs_[sw.limb];
            l.pose = l.pose * glm::angleAxis(glm::radians(angle * weight), sw.axis);
        }
    };
    for (size_t li = 0; li < layers_.size(); ++li) {
        const LayerRuntime& L = layers_[li];
        if (L.state < 0) continue;
        const AnimatorLayerDef& def = c.layers[li];
        float w = 0;
        if (L.next >= 0) {
            w = L.fadeDuration > 0 ? std::min(1.0f, L.fade / L.fadeDuration) : 1.0f;
            addState(def.states[L.next], L.nextTime, w);
        }
        addState(def.states[L.state], L.time, 1 - w);
    }
    for (Limb& l : limbs_)
        if (SceneObject* o = l.object.get()) o->transform().SetLocalRotation(l.base * l.pose);
}

bool Animator::DeliverRootMotion(uint32_t serial) {
    Transform& t = transform();
    const Quat rotation = t.rotation();
    const float turn = glm::radians(turnDegrees_);
    deltaRotation_ = glm::angleAxis(turn, kUp);
    // Moving along the heading half-way through the turn keeps arcs round at any frame rate.
    deltaPosition_ = glm::angleAxis(turn * 0.5f, kUp) * (rotation * localMotion_);

    bool handed = false;
    const auto& comps = object().components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c == this || !c->alive() || !c->enabled() || !c->type() || !(c->type()->hooks & kHookAnimatorMove))
            continue;
        handed = true;
        c->OnAnimatorMove();
        if (bindSerial_ != serial) return false;
    }
    if (handed || !applyRootMotion) return true;
    if (turnDegrees_ == 0 && localMotion_ == Vec3(0, 0, 0)) return true;
    t.SetPosition(t.position() + deltaPosition_);
    t.SetRotation(deltaRotation_ * rotation);
    return true;
}

// ---- The system -------------------------------------------------------------------------------

AnimatorSystem::AnimatorSystem(Engine& engine) : engine_(engine), roster_(&Animator::systemSlot_) {
    engine_.AddSystem(Phase::Animation, [this](Engine&) { Run(); });
}

void AnimatorSystem::Add(Animator& a) { roster_.Add(a); }
void AnimatorSystem::Remove(Animator& a) { roster_.Remove(a); }

void AnimatorSystem::Run() {
    const float dt = engine_.time().deltaTime;
    roster_.Run([dt](Animator& a) {
        if (a.alive() && a.isActiveAndEnabled()) a.Evaluate(dt);
    });
}

// ---- Registration -----------------------------------------------------------------------------

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("speed", &Animator::speed)
        .field("bones", &Animator::bones)
        .op("Play", &Animator::PlayOp)
        .op("SetTrigger", &Animator::SetTriggerOp)
        .op("ResetTrigger", &Animator::ResetTriggerOp)
        .op("SetController", &Animator::SetControllerOp);
}

}  // namespace kh
