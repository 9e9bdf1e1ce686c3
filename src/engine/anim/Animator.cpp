// The Animator component and the animation system that evaluates every enabled animator each frame.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

namespace {

// Plays animator controllers: it advances the states of each layer, picks transitions, fires
// events, swings limbs and produces root motion. Calls such as SetTrigger, Play or
// CrossFadeInFixedTime only record parameters or a request; AnimatorSystem runs Evaluate in the
// animation phase, which steps the layers one by one, then poses the limbs, then delivers the
// motion. Bind builds the runtime data from the controller asset and raises bindSerial_. Since
// behaviours, event receivers and move handlers may swap the controller at any callback, the
// evaluation compares that serial after each call and stops when it changed.
constexpr const char* kBoneNames[] = {
    "Hips",          "Spine",         "Chest",        "UpperChest",   "Neck",          "Head",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm", "LeftHand",     "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes",
};
// Compares only the number of names. The order must follow HumanBone as well, because the code
// casts between an enum value and an index into this table.
static_assert(std::size(kBoneNames) == static_cast<size_t>(HumanBone::Count));

// A loop that wraps more often than this in one frame (a huge step or a tiny clip) fires the
// events of this many loops only.
constexpr int64_t kMaxLoopsPerStep = 64;

// Warning keys: kind in the high half, id in the low half.
enum WarnKind : int64_t { kWarnParam = 1, kWarnParamType, kWarnState, kWarnLayer, kWarnController };
// The cast to uint32_t keeps a negative id from spreading its sign bits over the kind.
// Key(kWarnParam, -1) is 0x1FFFFFFFF, still of kind 1.
int64_t Key(WarnKind kind, int id) { return (static_cast<int64_t>(kind) << 32) | static_cast<uint32_t>(id); }

// Searches depth first, below `root` but not `root` itself. With duplicate names the first in that
// order wins, and an object that is not alive is skipped together with what is below it.
SceneObject* FindDescendant(SceneObject& root, std::string_view name) {
    for (SceneObject* child : root.children()) {
        if (!child->alive()) continue;
        if (child->name == name) return child;
        if (SceneObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

const char* TypeWord(AnimatorParamType type) {
    switch (type) {
        case AnimatorParamType::Float: return "a float";
        case AnimatorParamType::Int: return "an int";
        case AnimatorParamType::Bool: return "a bool";
        case AnimatorParamType::Trigger: return "a trigger";
    }
    return "?";
}

// The event's constant argument in the form `op` takes; false with `why` when it does not fit.
bool FitArgument(const OpInfo& op, const AnimationEventDef& event, ArgValue& out, std::string& why) {
    // Starts from a fresh value, as the caller may pass one that was used before. `out` is
    // meaningful only when the function returns true.
    out = ArgValue{};
    out.kind = op.arg;
    const nlohmann::json& arg = event.arg;
    switch (op.arg) {
        case ArgKind::None:
            if (event.hasArg) {
                why = "takes no argument";
                return false;
            }
            return true;
        case ArgKind::Object:
            if (event.hasArg) {
                why = "takes an object, which a controller cannot name";
                return false;
            }
            return true;
        case ArgKind::Bool:
            if (!event.hasArg || !arg.is_boolean()) {
                why = "takes true or false";
                return false;
            }
            out.b = arg.get<bool>();
            return true;
        case ArgKind::Float:
            if (!event.hasArg || !arg.is_number()) {
                why = "takes a number";
                return false;
            }
            out.f = arg.get<float>();
            return true;
        case ArgKind::String:
            if (!event.hasArg || !arg.is_string()) {
                why = "takes a string";
                return false;
            }
            out.s = arg.get<std::string>();
            return true;
        case ArgKind::Int:
            // Only a JSON integer counts: 2 passes but 2.0 does not. A number given for an enum is
            // taken as it is; only names are looked up.
            if (event.hasArg && arg.is_number_integer()) {
                out.i = arg.get<int>();
                return true;
            }
            if (event.hasArg && arg.is_string()) {
                // An enum argument given by name.
                for (const auto& [_, enumInfo] : Registry().Enums())
                    if (enumInfo.name == op.argType)
                        for (const auto& [valueName, value] : enumInfo.values)
                            if (valueName == arg.get<std::string>()) {
                                out.i = value;
                                return true;
                            }
            }
            // An enum operation reports its type name, a plain int operation "a whole number".
            // This is reached for a missing argument, a wrong kind and an unknown enum name alike.
            why = "takes " + (op.argType.empty() ? std::string("a whole number") : op.argType);
            return false;
    }
    return false;
}

}  // namespace

// Values past the table, HumanBone::Count among them, give an empty string.
const char* HumanBoneName(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    return i < std::size(kBoneNames) ? kBoneNames[i] : "";
}

// The match is exact and case matters. `out` is left untouched when the name is unknown.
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

// Takes the animator off the roster so that the system does not call a destroyed one. system_
// stays null if it was never enabled.
Animator::~Animator() {
    if (system_) system_->Remove(*this);
}

// The system is looked up at the first enabling and kept, so disabling and destruction can use it
// without asking the engine again.
void Animator::OnEnable() {
    if (!system_) system_ = &engine().Service<AnimatorSystem>();
    system_->Add(*this);
}

void Animator::OnDisable() {
    if (system_) system_->Remove(*this);
}

// A parameter call may have bound the animator before its start; EnsureBound then does nothing,
// and the values set early survive.
void Animator::OnStart() {
    EnsureBound();
    if (!bonesCached_) CacheBones();
}

void Animator::EnsureBound() {
    if (!bound_) Bind();
}

std::string Animator::Where() const {
    std::string text = "Animator on '" + object().Path() + "'";
    if (controller_) text += " (controller '" + controller_->name + "')";
    return text;
}

// Searches a plain list of the keys seen so far. Bind does not empty it, so the same kind and id
// stay silent after a change of controller too.
void Animator::WarnOnce(int64_t key, const std::string& text) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log().Error(text);
}

// Puts posed limbs back to the rotation and position recorded when they were found. Without it,
// the next FindLimbs would record a half-swung limb as its resting pose, and the error would build
// up with each swap.
void Animator::RestoreLimbs() {
    for (Limb& limb : limbs_)
        if (SceneObject* bone = limb.object.get()) {
            bone->transform().SetLocalRotation(limb.base);
            if (limb.moves) bone->transform().SetLocalPosition(limb.basePosition);
        }
}

// Throws away the runtime state and rebuilds it from the controller named in `controller`. It can
// run in the middle of an evaluation, from a callback, so what the callers up the stack may still
// be using is kept or left alone here.
void Animator::Bind() {
    if (!alive()) return;  // not on an object (yet), or being destroyed
    // Set before anything can fail, so a missing or broken controller is reported once and not
    // again at each parameter call.
    bound_ = true;
    // Callers further up the stack hold the old number and learn from the difference that their
    // layers and states are gone.
    ++bindSerial_;
    RestoreLimbs();
    // The behaviour being replaced may be the one whose callback is running now. It is moved aside
    // instead of destroyed, and Evaluate frees it at its next start.
    for (auto& behaviour : behaviours_) retired_.push_back(std::move(behaviour));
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
    // An empty name is a valid setting: the animator counts as bound, has no controller, and later
    // calls on it do nothing without a warning.
    if (controller.empty()) return;

    std::string error;
    controller_ = engine().Service<AnimatorControllerCache>().Get(controller, error);
    if (!controller_) {
        log().Error("Animator on '" + object().Path() + "': " + error);
        return;
    }
    const AnimatorController& asset = *controller_;
    params_.resize(asset.parameters.size());
    for (size_t i = 0; i < asset.parameters.size(); ++i) {
        params_[i].f = asset.parameters[i].defaultFloat;
        params_[i].i = asset.parameters[i].defaultInt;
        params_[i].b = asset.parameters[i].defaultBool;
    }
    // The default state is only recorded here. Its OnStateEnter waits for the first StepLayer, so
    // binding runs no behaviour hooks.
    layers_.resize(asset.layers.size());
    for (size_t i = 0; i < asset.layers.size(); ++i) layers_[i].state = asset.layers[i].defaultState;

    // Behaviours of the states lie in one flat list, with the start of each state's range beside
    // it. States with 2, 0 and 1 behaviours give the starts 0, 2, 2 and a closing 3, so a state's
    // range runs from its own entry to the following one.
    behaviourStart_.reserve(asset.stateCount + 1);
    behaviours_.reserve(asset.behaviourCount);
    for (int flat = 0; flat < asset.stateCount; ++flat) {
        behaviourStart_.push_back(static_cast<int>(behaviours_.size()));
        for (const StateBehaviourDef& def : asset.FlatState(flat)->behaviours) {
            try {
                // A behaviour that cannot be made is left out. The ranges still fit, because they
                // are taken from the actual size of the list.
                behaviours_.push_back(def.type->make(def.fields));
            } catch (const FieldError& e) {  // checked when the file loaded; kept safe all the same
                log().Error(Where() + ": state behaviour " + def.type->name + ": " + e.what());
            }
        }
    }
    // The closing entry lets CallBehaviours read flatIndex + 1 for the last state as well.
    behaviourStart_.push_back(static_cast<int>(behaviours_.size()));

    limbs_.resize(asset.limbs.size());
    // A first silent try; when something is missing, Evaluate makes one more with warnings on.
    limbsPending_ = !FindLimbs(asset, false);
}

// A limb can be missing at bind time because its model is elsewhere for a moment (a cutscene puts
// the model back just after the controller): what is missing is looked for again at the first
// evaluation, and only reported then.
bool Animator::FindLimbs(const AnimatorController& asset, bool report) {
    bool all = true;
    for (size_t i = 0; i < asset.limbs.size() && i < limbs_.size(); ++i) {
        // On the second pass, limbs already found keep the base recorded the first time, before
        // any pose was applied.
        if (limbs_[i].object) continue;
        std::string_view name = asset.limbs[i];
        // The scene's `bones` list can redirect a limb to an object with another name. If a bone
        // is listed twice, the last entry wins.
        for (const auto& mapping : bones)
            if (mapping.bone == name) name = mapping.object;
        SceneObject* found = FindDescendant(object(), name);
        if (!found) {
            if (report) log().Warning(Where() + ": no limb '" + std::string(name) + "' below the object to pose");
            all = false;
            continue;
        }
        limbs_[i].object = Ref<SceneObject>(found);
        // The resting pose. ApplyPose puts its swing on top of this value each time, so it must be
        // read before the first pose is written.
        limbs_[i].base = found->transform().localRotation();
        limbs_[i].basePosition = found->transform().localPosition();
        limbs_[i].moves = i < asset.limbMoves.size() && asset.limbMoves[i];
    }
    return all;
}

// Takes effect at once and starts over even if the name is the same: parameters return to their
// defaults, layers to their default states, and pending requests are lost.
void Animator::SetController(std::string_view name) {
    controller = std::string(name);
    Bind();
}

// ---- Bones ------------------------------------------------------------------------------------

void Animator::CacheBones() {
    bonesCached_ = true;
    // Reports entries that name no known bone. They are otherwise harmless, as the loop below goes
    // by the table's names.
    for (const auto& mapping : bones) {
        HumanBone ignored;
        if (!HumanBoneFromName(mapping.bone, ignored))
            log().Error(Where() + ": 'bones' names no humanoid bone '" + mapping.bone + "'");
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        std::string_view name = kBoneNames[i];
        // Without a mapping the bone's own name is searched for. A bone that is not found is
        // stored as an empty reference, so the search is not repeated at each query.
        for (const auto& mapping : bones)
            if (mapping.bone == kBoneNames[i]) name = mapping.object;
        bones_[i] = Ref<SceneObject>(FindDescendant(object(), name));
    }
}

// For a model that was changed after the bones were cached. Clearing the flags first allows a bone
// that is still missing to be reported again.
void Animator::RebindBones() {
    boneWarned_.fill(false);
    CacheBones();
}

Transform* Animator::GetBoneTransform(HumanBone bone) {
    const auto i = static_cast<size_t>(bone);
    // Guards the array index; HumanBone::Count itself is out of range and ends here.
    if (i >= bones_.size()) {
        log().Error(Where() + ": GetBoneTransform of a bone out of range (" + std::to_string(i) + ")");
        return nullptr;
    }
    if (!bonesCached_) CacheBones();
    // A cached bone may have been destroyed since, so it is checked at each call. The caller gets
    // null then, the same as for a bone that was not found.
    if (SceneObject* boneObject = bones_[i].get(); boneObject && boneObject->alive()) return &boneObject->transform();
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
    // No controller is a quiet case: getters return false or 0 and setters do nothing.
    if (!controller_) return -1;
    const int index = controller_->FindParameter(id);
    if (index < 0) {
        WarnOnce(Key(kWarnParam, id), Where() + ": no parameter with id " + std::to_string(id));
        return -1;
    }
    const AnimatorParamType have = controller_->parameters[index].type;
    // Types must match exactly, with one exception that GetBool asks for: reading a trigger as a
    // bool. SetBool on a trigger is refused with a warning.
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
    // Passes true so that a trigger can be read too; it reads as set until a transition uses it up
    // or ResetTrigger clears it.
    const int i = ParamIndex(id, AnimatorParamType::Bool, true);
    return i >= 0 && params_[i].b;
}
void Animator::SetFloat(int id, float value) {
    EnsureBound();
    if (int i = ParamIndex(id, AnimatorParamType::Float); i >= 0) {
        params_[i].f = value;
        // A direct set also stops the damped motion; otherwise a later damped call would start
        // with the old velocity.
        params_[i].velocity = 0;
    }
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    EnsureBound();
    const int i = ParamIndex(id, AnimatorParamType::Float);
    if (i < 0) return;
    ParamValue& param = params_[i];
    // Without damping the target is reached at once, even when deltaTime is 0.
    if (dampTime <= 0) {
        param.f = value;
        param.velocity = 0;
        return;
    }
    if (deltaTime <= 0) return;
    // Exact step of a critically damped spring with angular frequency 2 / dampTime.
    const float omega = 2.0f / dampTime;
    // Example: from 0 at rest towards 1 with dampTime 0.1 and deltaTime 0.02, omega is 20, change
    // -1, springTerm -20 and decay about 0.67. The value becomes 1 + (-1 - 0.4) * 0.67, about
    // 0.06, and the velocity about 5.4. The start is gentle, and two half steps give the same
    // result as one whole step.
    const float change = param.f - value;
    const float springTerm = param.velocity + omega * change;
    const float decay = std::exp(-omega * deltaTime);
    param.f = value + (change + springTerm * deltaTime) * decay;
    param.velocity = (param.velocity - omega * springTerm * deltaTime) * decay;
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
// Stores the trigger in the bool slot of the parameter. Setting it twice before a transition takes
// it counts as once.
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
    // -1 means the base layer. Other negative numbers fall through to the range check and are
    // reported.
    if (layer == -1) layer = 0;
    if (!bound_) const_cast<Animator*>(this)->Bind();
    if (!controller_) return -1;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        WarnOnce(Key(kWarnLayer, layer),
                 Where() + ": " + call + " on layer " + std::to_string(layer) + ", which it does not have");
        return -1;
    }
    return layer;
}

// Needs a layer that CheckedLayer has accepted, since it uses controller_ and the layer without
// testing them.
int Animator::StateIndex(int layer, int stateId, const char* call) const {
    const int index = controller_->layers[layer].FindState(stateId);
    if (index < 0)
        WarnOnce(Key(kWarnState, stateId), Where() + ": " + call + ": no state with id " + std::to_string(stateId) +
                                               " in layer '" + controller_->layers[layer].name + "'");
    return index;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsureBound();
    const int layerIndex = CheckedLayer(layer, "Play");
    if (layerIndex < 0) return;
    // Looked up here as well so that the warning can show the name; the overload below knows only
    // the hash. It uses the same warning key, so one missing state gives one message whichever
    // overload is called.
    if (controller_->layers[layerIndex].FindState(StringToHash(state)) < 0) {
        WarnOnce(Key(kWarnState, StringToHash(state)), Where() + ": Play: no state '" + std::string(state) +
                                                           "' in layer '" + controller_->layers[layerIndex].name + "'");
        return;
    }
    Play(StringToHash(state), layerIndex, normalizedTime);
}

void Animator::Play(int stateId, int layer, float normalizedTime) {
    EnsureBound();
    const int layerIndex = CheckedLayer(layer, "Play");
    if (layerIndex < 0) return;
    const int stateIndex = StateIndex(layerIndex, stateId, "Play");
    if (stateIndex < 0) return;
    LayerRuntime& runtime = layers_[layerIndex];
    // Only leaves a request for the next StepLayer, so the current state does not change during
    // this call. A later Play or CrossFadeInFixedTime on the same layer before then replaces it.
    runtime.requestState = stateIndex;
    // Counted in clip lengths, so 0.5 starts half-way. Negative and non-finite values start at the
    // beginning.
    runtime.requestTime = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    // Below zero marks a hard cut; ApplyRequest fades only for values above 0.
    runtime.requestFade = -1;
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer) {
    EnsureBound();
    const int layerIndex = CheckedLayer(layer, "CrossFadeInFixedTime");
    if (layerIndex < 0) return;
    if (controller_->layers[layerIndex].FindState(StringToHash(state)) < 0) {
        WarnOnce(Key(kWarnState, StringToHash(state)), Where() + ": CrossFadeInFixedTime: no state '" +
                                                           std::string(state) + "' in layer '" +
                                                           controller_->layers[layerIndex].name + "'");
        return;
    }
    CrossFadeInFixedTime(StringToHash(state), seconds, layerIndex);
}

void Animator::CrossFadeInFixedTime(int stateId, float seconds, int layer) {
    EnsureBound();
    const int layerIndex = CheckedLayer(layer, "CrossFadeInFixedTime");
    if (layerIndex < 0) return;
    const int stateIndex = StateIndex(layerIndex, stateId, "CrossFadeInFixedTime");
    if (stateIndex < 0) return;
    LayerRuntime& runtime = layers_[layerIndex];
    runtime.requestState = stateIndex;
    runtime.requestTime = 0;
    // Seconds, not a share of the clip. A fade of 0 ends up as a hard cut, like Play from the
    // start.
    runtime.requestFade = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

bool Animator::IsCurrentState(int layer, std::string_view state) const {
    return IsCurrentState(layer, StringToHash(state));
}

// During a cross-fade this is still the state being left; the incoming one counts only once the
// fade is complete.
bool Animator::IsCurrentState(int layer, int stateId) const {
    const int layerIndex = CheckedLayer(layer, "IsCurrentState");
    if (layerIndex < 0 || layers_[layerIndex].state < 0) return false;
    return controller_->layers[layerIndex].states[layers_[layerIndex].state].id == stateId;
}

const std::string& Animator::CurrentStateName(int layer) const {
    // A static empty string, so that a reference can be returned when there is no state. Otherwise
    // the reference points into the controller asset and must not be kept beyond a change of
    // controller.
    static const std::string kNone;
    const int layerIndex = CheckedLayer(layer, "CurrentStateName");
    if (layerIndex < 0 || layers_[layerIndex].state < 0) return kNone;
    return controller_->layers[layerIndex].states[layers_[layerIndex].state].name;
}

// The whole part counts finished loops, as the time is not wrapped: 2.25 is a quarter into the
// third loop. A clip that does not loop also runs on past 1.
float Animator::GetCurrentStateNormalizedTime(int layer) const {
    const int layerIndex = CheckedLayer(layer, "GetCurrentStateNormalizedTime");
    return layerIndex < 0 ? 0.0f : static_cast<float>(layers_[layerIndex].time);
}

bool Animator::IsInTransition(int layer) const {
    const int layerIndex = CheckedLayer(layer, "IsInTransition");
    return layerIndex >= 0 && layers_[layerIndex].next >= 0;
}

// ---- Evaluation -------------------------------------------------------------------------------
// Every step that calls out (behaviours, events, OnAnimatorMove) returns false when the callee
// swapped the controller; the caller then stops at once, as its layer and state data are gone.

void Animator::Evaluate(float dt) {
    // Frees the behaviours that Bind set aside. Doing it here instead of in Bind means the
    // callback that caused the swap is no longer running inside them.
    retired_.clear();
    // Cleared before the early returns, so an animator without a controller reports no motion
    // instead of that of an earlier frame.
    deltaPosition_ = {0, 0, 0};
    deltaRotation_ = Quat(1, 0, 0, 0);
    localMotion_ = {0, 0, 0};
    turnDegrees_ = 0;
    EnsureBound();
    if (!controller_) return;
    if (limbsPending_) {
        // Cleared whatever the outcome, so a limb that is still missing is warned about once and
        // then left unposed.
        limbsPending_ = false;
        FindLimbs(*controller_, true);
    }
    const std::shared_ptr<const AnimatorController> keep = controller_;  // alive while callees swap it
    const uint32_t serial = bindSerial_;
    // Neither a negative step nor a negative speed can turn time back; both give a step of 0. The
    // event and exit-time tests rely on time that only moves forward.
    const float step = std::max(0.0f, dt) * std::max(0.0f, speed);
    // All layers advance before the limbs are posed, because the pose adds up every layer. A swap
    // in any of them ends the evaluation without posing or moving.
    for (size_t layerIndex = 0; layerIndex < keep->layers.size(); ++layerIndex)
        if (!StepLayer(*keep, layerIndex, step, serial)) return;
    ApplyPose(*keep);
    DeliverRootMotion(serial);
}

bool Animator::CallBehaviours(const AnimatorStateDef& stateDef, size_t layerIndex, Hook hook, uint32_t serial) {
    // The range for this state in the flat list that Bind builds; the two numbers are equal when
    // the state has no behaviours.
    const int first = behaviourStart_[stateDef.flatIndex];
    const int last = behaviourStart_[stateDef.flatIndex + 1];
    for (int i = first; i < last; ++i) {
        StateBehaviour* behaviour = behaviours_[i].get();
        const int layer = static_cast<int>(layerIndex);
        switch (hook) {
            case Hook::Enter: behaviour->OnStateEnter(*this, layer); break;
            case Hook::Update: behaviour->OnStateUpdate(*this, layer); break;
            case Hook::Exit: behaviour->OnStateExit(*this, layer); break;
        }
        // Must come before the next use of behaviours_, which a swap has already emptied and
        // refilled for another controller.
        if (bindSerial_ != serial) return false;
    }
    return true;
}

bool Animator::ApplyRequest(const AnimatorController& asset, size_t layerIndex, uint32_t serial) {
    LayerRuntime& runtime = layers_[layerIndex];
    // Copied and cleared before any hook runs. A hook that calls Play leaves a new request, which
    // then survives until the next step instead of being wiped here.
    const int to = runtime.requestState;
    const float time = runtime.requestTime;
    const float fade = runtime.requestFade;
    runtime.requestState = -1;
    const AnimatorLayerDef& def = asset.layers[layerIndex];
    // Whatever was fading in is dropped; its OnStateExit runs.
    if (runtime.next >= 0) {
        const int dropped = runtime.next;
        // Cleared before the hook, so that code in OnStateExit no longer sees a transition under
        // way.
        runtime.next = -1;
        if (!CallBehaviours(def.states[dropped], layerIndex, Hook::Exit, serial)) return false;
    }
    // A cross-fade starts from the current state, whose OnStateExit then waits until the fade is
    // complete.
    if (fade > 0) return StartTransition(asset, layerIndex, to, fade, serial);
    const int old = layers_[layerIndex].state;
    // Runs even when the requested state is the current one: playing a state again leaves and
    // re-enters it. Here the exit hook still sees the old state as current.
    if (!CallBehaviours(def.states[old], layerIndex, Hook::Exit, serial)) return false;
    LayerRuntime& settled = layers_[layerIndex];
    settled.state = to;
    settled.time = time;
    settled.entered = true;
    return CallBehaviours(def.states[to], layerIndex, Hook::Enter, serial);
}

bool Animator::StartTransition(const AnimatorController& asset, size_t layerIndex, int to, float duration,
                               uint32_t serial) {
    const AnimatorLayerDef& def = asset.layers[layerIndex];
    LayerRuntime& runtime = layers_[layerIndex];
    // An instant transition swaps the state before calling the hooks, so OnStateExit already sees
    // the new state as the current one.
    if (duration <= 0) {
        const int old = runtime.state;
        runtime.state = to;
        runtime.time = 0;
        runtime.next = -1;
        if (!CallBehaviours(def.states[old], layerIndex, Hook::Exit, serial)) return false;
        return CallBehaviours(def.states[to], layerIndex, Hook::Enter, serial);
    }
    // Starts a cross-fade: the new state is entered and begins at time 0 while the old one goes on
    // running. StepLayer makes it current and exits the old one when the fade is over.
    runtime.next = to;
    runtime.nextTime = 0;
    runtime.fade = 0;
    runtime.fadeDuration = duration;
    return CallBehaviours(def.states[to], layerIndex, Hook::Enter, serial);
}

bool Animator::ConditionHolds(const TransitionCondition& cond) const {
    const ParamValue& param = params_[cond.param];
    const bool isInt = controller_->parameters[cond.param].type == AnimatorParamType::Int;
    // Greater and Less compare ints as floats. Equals and NotEqual use the int value and cut off
    // the threshold's fraction, so a threshold of 2.7 is compared as 2.
    const float value = isInt ? static_cast<float>(param.i) : param.f;
    switch (cond.mode) {
        // Bools and triggers share this field, so a set trigger satisfies If.
        case ConditionMode::If: return param.b;
        case ConditionMode::IfNot: return !param.b;
        case ConditionMode::Greater: return value > cond.threshold;
        case ConditionMode::Less: return value < cond.threshold;
        case ConditionMode::Equals: return param.i == static_cast<int>(cond.threshold);
        case ConditionMode::NotEqual: return param.i != static_cast<int>(cond.threshold);
    }
    return false;
}

bool Animator::EvaluateTransitions(const AnimatorController& asset, size_t layerIndex, double prev, uint32_t serial) {
    const AnimatorLayerDef& def = asset.layers[layerIndex];
    const LayerRuntime& runtime = layers_[layerIndex];
    const AnimatorStateDef& cur = def.states[runtime.state];
    auto fires = [&](const AnimatorTransitionDef& transition) {
        // An origin of -1 marks a transition from any state. Unless it allows a return to itself,
        // it must not restart the state it leads to at each frame.
        if (transition.from == -1 && transition.to == runtime.state && !transition.canTransitionToSelf) return false;
        if (transition.hasExitTime) {
            // A looping state offers an exit time below 1 once per loop; otherwise from then on.
            const double exitTime = transition.exitTime;
            // With an exit time of 0.75, a step from 1.70 to 1.80 gives floor(0.95) = 0 and
            // floor(1.05) = 1, so the point was crossed. The step from 1.80 to 1.90 gives 1 both
            // times, and the chance does not come again until 2.75.
            const bool reached = (cur.loop && exitTime < 1.0)
                                     ? std::floor(prev - exitTime) < std::floor(runtime.time - exitTime)
                                     : runtime.time >= exitTime;
            if (!reached) return false;
        }
        for (const auto& cond : transition.conditions)
            if (!ConditionHolds(cond)) return false;
        return true;
    };
    const AnimatorTransitionDef* chosen = nullptr;
    // Transitions from any state go before those of the current state, and within each list the
    // first that fires wins, so the order in the asset is the priority.
    for (int i : def.anyStateTransitions)
        if (fires(def.transitions[i])) {
            chosen = &def.transitions[i];
            break;
        }
    if (!chosen)
        for (int i : cur.transitions)
            if (fires(def.transitions[i])) {
                chosen = &def.transitions[i];
                break;
            }
    if (!chosen) return true;
    // Uses up only the triggers of the chosen transition; others stay set for later. It happens
    // before the hooks run, so a trigger set again by a hook is kept.
    for (const auto& cond : chosen->conditions)
        if (asset.parameters[cond.param].type == AnimatorParamType::Trigger) params_[cond.param].b = false;
    return StartTransition(asset, layerIndex, chosen->to, chosen->duration, serial);
}

void Animator::AddRootMotion(const AnimatorStateDef& stateDef, double from, double to, float weight, float step) {
    // Nothing to add for a state without motion, one with no weight in the blend, or a step in
    // which time stood still.
    if (!stateDef.hasRootMotion || weight <= 0 || to <= from) return;
    float active = 1;
    if (!stateDef.loop) {
        if (from >= 1) return;  // a finished clip no longer moves
        // The share of the step before the clip's end: from 0.9 to 1.1 only half the step still
        // moves, since (1 - 0.9) / 0.2 = 0.5. Without it the distance covered would depend on the
        // frame rate.
        if (to > 1) active = static_cast<float>((1 - from) / (to - from));
    }
    const RootMotionDef& motion = stateDef.rootMotion;
    Vec3 rate = motion.constant;
    // The motion can follow a float parameter, so a walk goes as fast as the parameter says on top
    // of its constant part.
    if (motion.param >= 0) rate += motion.perUnit * params_[motion.param].f;
    float turn = motion.turnConstant;
    if (motion.turnParam >= 0) turn += motion.turnPerUnit * params_[motion.turnParam].f;
    // `step` holds the animator's speed but not the state's own, so the latter is multiplied in
    // here. The rates are per second of playing time, not per clip.
    const float scale = weight * active * step * stateDef.speed;
    localMotion_ += rate * scale;
    turnDegrees_ += turn * scale;
}

bool Animator::StepLayer(const AnimatorController& asset, size_t layerIndex, float step, uint32_t serial) {
    const AnimatorLayerDef& def = asset.layers[layerIndex];
    // A layer without a state has nothing to play and counts as done, so the remaining layers
    // still run.
    if (layers_[layerIndex].state < 0) return true;
    if (!layers_[layerIndex].entered) {
        // Marked before the hooks run. This delayed entry is how the default state gets its
        // OnStateEnter, at the first evaluation after a bind.
        layers_[layerIndex].entered = true;
        if (!CallBehaviours(def.states[layers_[layerIndex].state], layerIndex, Hook::Enter, serial)) return false;
    }
    // Applied before time advances, so the requested state already plays for the whole of this
    // step.
    if (layers_[layerIndex].requestState >= 0 && !ApplyRequest(asset, layerIndex, serial)) return false;

    // The reference is taken only now, after the hooks above: a swap during them would have
    // rebuilt layers_, and the function would have returned.
    LayerRuntime& runtime = layers_[layerIndex];
    const AnimatorStateDef& cur = def.states[runtime.state];
    const AnimatorStateDef* next = runtime.next >= 0 ? &def.states[runtime.next] : nullptr;
    const double prev = runtime.time;
    // Time is counted in clip lengths: a step of 0.1 s at speed 1 in a clip of 2 s adds 0.05.
    runtime.time += static_cast<double>(step) * cur.speed / cur.length;
    const double prevNext = runtime.nextTime;
    float nextWeight = 0;
    if (next) {
        runtime.nextTime += static_cast<double>(step) * next->speed / next->length;
        // The blend weight half-way through the step: exact for the linear fade of steady motion.
        nextWeight = runtime.fadeDuration > 0 ? std::min(1.0f, (runtime.fade + step * 0.5f) / runtime.fadeDuration)
                                              : 1.0f;
        // Advanced after the half-way weight was taken. With 0.1 s faded, a step of 0.02 s and a
        // fade of 0.25 s, the weight is (0.1 + 0.01) / 0.25 = 0.44, and the next step starts from
        // 0.12.
        runtime.fade += step;
    }
    // Only the base layer moves the object; motion in upper layers is ignored. The two weights add
    // up to 1, so a fade between two equal walks keeps its pace.
    if (layerIndex == 0) {
        AddRootMotion(cur, prev, runtime.time, 1 - nextWeight, step);
        if (next) AddRootMotion(*next, prevNext, runtime.nextTime, nextWeight, step);
    }
    // Copied, because the event receivers called next may swap the controller and rebuild the
    // layer that `runtime` refers to.
    const double now = runtime.time, nowNext = runtime.nextTime;
    if (!FireEvents(asset, cur, prev, now, serial)) return false;
    // Events of the incoming state fire from the start of the fade, however small its weight still
    // is.
    if (next && !FireEvents(asset, *next, prevNext, nowNext, serial)) return false;

    // Transitions start only from a settled state: a cross-fade is never interrupted.
    if (layers_[layerIndex].next < 0 && !EvaluateTransitions(asset, layerIndex, prev, serial)) return false;

    // Read again, since a transition may just have begun: the new state gets its OnStateUpdate in
    // the same step as its OnStateEnter.
    const int state = layers_[layerIndex].state;
    const int fading = layers_[layerIndex].next;
    if (!CallBehaviours(def.states[state], layerIndex, Hook::Update, serial)) return false;
    if (fading >= 0 && !CallBehaviours(def.states[fading], layerIndex, Hook::Update, serial)) return false;

    LayerRuntime& settled = layers_[layerIndex];
    // The fade is complete. The incoming state carries its time over, so its clip goes on without
    // a jump, and it is not entered a second time; only the old state's exit remains to be run.
    if (settled.next >= 0 && settled.fade >= settled.fadeDuration) {
        const int old = settled.state;
        settled.state = settled.next;
        settled.time = settled.nextTime;
        settled.next = -1;
        if (!CallBehaviours(def.states[old], layerIndex, Hook::Exit, serial)) return false;
    }
    return true;
}

bool Animator::FireEvents(const AnimatorController& asset, const AnimatorStateDef& stateDef, double from, double to,
                          uint32_t serial) {
    // The interval includes its start but not its end, so an event on the border of two frames
    // fires once: with one at 0.5, the step from 0.4 to 0.5 skips it and the step from 0.5 to 0.6
    // fires it.
    if (stateDef.events.empty() || !(to > from)) return true;
    if (!stateDef.loop) {
        for (const auto& event : stateDef.events)
            if (event.normalized >= from && event.normalized < to && !FireEvent(asset, stateDef, event, serial))
                return false;
        return true;
    }
    // Each loop crossed in [from, to) fires its events once.
    int64_t firstLoop = static_cast<int64_t>(std::floor(from));
    const int64_t lastLoop = static_cast<int64_t>(std::floor(to));
    // Drops the oldest loops of an oversized step and keeps the latest.
    if (lastLoop - firstLoop > kMaxLoopsPerStep) firstLoop = lastLoop - kMaxLoopsPerStep;
    for (int64_t k = firstLoop; k <= lastLoop; ++k)
        for (const auto& event : stateDef.events) {
            const double at = static_cast<double>(k) + event.normalized;
            if (at >= from && at < to && !FireEvent(asset, stateDef, event, serial)) return false;
        }
    return true;
}

// Works out beforehand which scripts receive each event, with the argument already converted. The
// receivers lie in one flat list and eventTargetStart_ holds where each event's range begins, the
// same layout as the behaviours have.
void Animator::RebuildEventTargets(const AnimatorController& asset) {
    eventsDirty_ = false;
    eventTargets_.clear();
    eventTargetStart_.clear();
    // Keeps the flags already set, so a rebuild caused by a new component does not repeat old
    // errors. Only Bind clears them.
    eventWarned_.resize(asset.eventCount, 0);
    const auto& comps = object().components();
    eventComponentCount_ = comps.size();
    std::string why;
    for (int flat = 0; flat < asset.stateCount; ++flat) {
        const AnimatorStateDef& stateDef = *asset.FlatState(flat);
        for (const AnimationEventDef& event : stateDef.events) {
            // Records where this event's receivers will begin. It relies on event.index rising
            // along the states; an index passed over would get an empty range.
            eventTargetStart_.resize(event.index + 1, static_cast<int>(eventTargets_.size()));
            for (const auto& comp : comps) {
                Script* script = dynamic_cast<Script*>(comp.get());
                // Only living scripts with a registered type can be asked for an operation by
                // name. Whether a script is enabled is left to the moment the event fires.
                if (!script || !script->alive() || !script->type()) continue;
                const OpInfo* op = script->type()->FindOp(event.call);
                if (!op || !op->invoke) continue;
                EventTarget receiver;
                // A script whose operation takes another argument is skipped, while others on the
                // object with a matching one still receive the event.
                if (!FitArgument(*op, event, receiver.arg, why)) {
                    if (!eventWarned_[event.index]) {
                        eventWarned_[event.index] = 1;
                        log().Error(Where() + ", state '" + stateDef.name + "': event '" + event.call + "' at " +
                                    std::to_string(event.time) + "s: operation " + script->type()->name + "." +
                                    event.call + " " + why + "; skipped");
                    }
                    continue;
                }
                receiver.target = Ref<Component>(script);
                receiver.op = op;
                // No break here: each script that has the operation receives the event, in the
                // order of the components.
                eventTargets_.push_back(std::move(receiver));
            }
        }
    }
    // Closes the last range, so reading index + 1 is valid for the final event too.
    eventTargetStart_.resize(asset.eventCount + 1, static_cast<int>(eventTargets_.size()));
}

bool Animator::FireEvent(const AnimatorController& asset, const AnimatorStateDef& stateDef,
                         const AnimationEventDef& event, uint32_t serial) {
    // Receivers are found once and again only when the object's components change.
    if (eventsDirty_ || object().components().size() != eventComponentCount_) RebuildEventTargets(asset);
    const int first = eventTargetStart_[event.index];
    const int last = eventTargetStart_[event.index + 1];
    if (first == last) {
        // The flag is shared with the argument check in RebuildEventTargets: an event already
        // reported there is not also reported as having no receiver.
        if (!eventWarned_[event.index]) {
            eventWarned_[event.index] = 1;
            log().Error(Where() + ", state '" + stateDef.name + "': no script on the object has operation '" +
                        event.call + "' for the event at " + std::to_string(event.time) + "s; skipped");
        }
        return true;
    }
    for (int i = first; i < last; ++i) {
        // Indexing again each time: a receiver may add components, which rebuilds nothing until the
        // next event, but keeps this loop off references into the vector.
        Component* target = eventTargets_[i].target.get();
        // Checked at each firing, so disabling a script silences it and enabling it brings it back
        // without a rebuild.
        if (!target || !target->alive() || !target->enabled()) continue;
        // The argument is passed straight from the list. That is why Bind only marks the list as
        // outdated and does not clear it while this call may be running.
        eventTargets_[i].op->invoke(target, eventTargets_[i].arg);
        if (bindSerial_ != serial) return false;
    }
    return true;
}

void Animator::ApplyPose(const AnimatorController& asset) {
    if (limbs_.empty()) return;
    // Starts from no swing at all, so the contributions of this frame do not pile up on those of
    // the last one.
    for (Limb& limb : limbs_) {
        limb.pose = Quat(1, 0, 0, 0);
        limb.shift = {0, 0, 0};
    }
    constexpr float kTwoPi = 6.28318530718f;
    auto addState = [&](const AnimatorStateDef& stateDef, double time, float weight) {
        if (weight <= 0 || stateDef.pose.empty()) return;
        // A looping time of 2.25 becomes 0.25. A clip that does not loop holds its final pose once
        // its time has passed 1.
        const double cycle = stateDef.loop ? time - std::floor(time) : std::clamp(time, 0.0, 1.0);
        for (const LimbSwingDef& swing : stateDef.pose) {
            const float wave = swing.bias +
                               std::sin(kTwoPi * (swing.frequency * static_cast<float>(cycle) + swing.phase));
            Limb& limb = limbs_[swing.limb];
            // Fading scales the angle itself: an amplitude of 30 degrees at a wave of 1 and half
            // weight turns by 15. Several swings on one limb are multiplied in order, so their
            // order in the asset matters.
            limb.pose = limb.pose * glm::angleAxis(glm::radians(swing.amplitude * wave * weight), swing.axis);
            limb.shift += swing.offset * (wave * weight);
        }
    };
    for (size_t layerIndex = 0; layerIndex < layers_.size(); ++layerIndex) {
        const LayerRuntime& runtime = layers_[layerIndex];
        if (runtime.state < 0) continue;
        const AnimatorLayerDef& def = asset.layers[layerIndex];
        float nextWeight = 0;
        if (runtime.next >= 0) {
            // Uses the fade as it stands at the end of the step, since a pose shows one moment;
            // the root motion in StepLayer covers the whole step and takes the middle.
            nextWeight = runtime.fadeDuration > 0 ? std::min(1.0f, runtime.fade / runtime.fadeDuration) : 1.0f;
            addState(def.states[runtime.next], runtime.nextTime, nextWeight);
        }
        // Layers simply add up at full strength: an upper layer swings on top of the lower ones
        // and does not replace them.
        addState(def.states[runtime.state], runtime.time, 1 - nextWeight);
    }
    for (Limb& limb : limbs_)
        if (SceneObject* limbObject = limb.object.get()) {
            // Written from the recorded base each time, so a local rotation that other code gives
            // to a posed limb is overwritten at the next evaluation.
            limbObject->transform().SetLocalRotation(limb.base * limb.pose);
            // Positions are touched only for limbs the asset marks as moving; the others keep
            // whatever position they were given.
            if (limb.moves) limbObject->transform().SetLocalPosition(limb.basePosition + limb.shift);
        }
}

bool Animator::DeliverRootMotion(uint32_t serial) {
    Transform& self = transform();
    // Taken before the handlers run, as they may turn the object. The deltas then describe this
    // frame's motion from where it started.
    const Quat rotation = self.rotation();
    const float turn = glm::radians(turnDegrees_);
    deltaRotation_ = glm::angleAxis(turn, kUp);
    // Moving along the heading half-way through the turn keeps arcs round at any frame rate.
    deltaPosition_ = glm::angleAxis(turn * 0.5f, kUp) * (rotation * localMotion_);

    bool handed = false;
    const auto& comps = object().components();
    // Goes by index and asks for the size each time, because a handler may add components and so
    // move the vector's contents.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* component = comps[i].get();
        if (component == this || !component->alive() || !component->enabled() || !component->type() ||
            !(component->type()->hooks & kHookAnimatorMove))
            continue;
        // One component with the hook is enough to take over: the object is then not moved here,
        // even with applyRootMotion on. The handler has the deltas and decides what to do with
        // them.
        handed = true;
        component->OnAnimatorMove();
        if (bindSerial_ != serial) return false;
    }
    if (handed || !applyRootMotion) return true;
    // A standing character leaves its transform unwritten.
    if (turnDegrees_ == 0 && localMotion_ == Vec3(0, 0, 0)) return true;
    self.SetPosition(self.position() + deltaPosition_);
    // The turn is about the world's up axis, so it goes in front of the current rotation.
    self.SetRotation(deltaRotation_ * rotation);
    return true;
}

// ---- The system -------------------------------------------------------------------------------

AnimatorSystem::AnimatorSystem(Engine& engine) : engine_(engine) {
    // The callback keeps a pointer to this system, so the system has to live as long as the engine
    // runs its phases.
    engine_.AddSystem(Phase::Animation, [this](Engine&) { Run(); });
}

void AnimatorSystem::Add(Animator& a) { roster_.Add(a); }
void AnimatorSystem::Remove(Animator& a) { roster_.Remove(a); }

void AnimatorSystem::Run() {
    const float dt = engine_.time().deltaTime;
    roster_.ForEach([dt](Animator& a) {
        // Checked again for each animator, since a callback of one evaluated earlier in the same
        // pass may have destroyed or disabled this one.
        if (a.alive() && a.isActiveAndEnabled()) a.Evaluate(dt);
    });
}

// ---- Registration -----------------------------------------------------------------------------

void Animator::Reflect(TypeBuilder<Animator>& t) {
    // These names are what scene data and FindOp go by, so renaming one breaks the content that
    // uses it. Fields left out here, such as the current state and the parameters, are runtime
    // data.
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
