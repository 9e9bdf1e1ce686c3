// Reading animator controller files into the state-machine asset, and the per-engine cache of them.
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/base/JsonPath.h"

#include "engine/base/FileIO.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// 32-bit FNV-1a: each byte is xored in, then the hash is multiplied, wrapping as unsigned
// arithmetic does. The cast to int makes about half of all ids negative, so a negative id is as
// valid as any other; the empty name gives -2128831035. Parameter and state lookups both compare
// these ids, not names.
int AnimatorStringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        // Without the cast a signed char above 127 would sign-extend and flip the upper 24 bits,
        // so non-ASCII names would hash differently from platform to platform.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// ---- Behaviour types --------------------------------------------------------------------------

namespace {

// Built on the first call, so a type can be added during static initialisation without depending
// on the order of files. std::less<> lets FindStateBehaviourType search by string_view without
// making a std::string.
std::map<std::string, StateBehaviourType, std::less<>>& BehaviourTypes() {
    static std::map<std::string, StateBehaviourType, std::less<>> types;
    return types;
}

// Controllers are shared content: behaviour fields hold plain values, never scene references.
class NoSceneContext : public LoadContext {
public:
    // The FieldError thrown here comes up through field->read, and ReadStateBehaviourFields puts
    // the field's name in front of it.
    EngineObject* Resolve(const std::string& ref) override {
        throw FieldError("'" + ref + "': a controller cannot refer to scene objects");
    }
    TypeRegistry& registry() override { return Registry(); }
};

}  // namespace

// The pointer goes straight into the registry map and is kept in StateBehaviourDef::type. It stays
// valid while further types are added, because std::map never moves its nodes. Null means the name
// is unknown.
const StateBehaviourType* FindStateBehaviourType(std::string_view name) {
    auto& types = BehaviourTypes();
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

void AddStateBehaviourType(StateBehaviourType type) {
    auto& types = BehaviourTypes();
    // Only a type module adds these, and each module installs once: a second one is a wiring fault.
    if (types.count(type.name)) throw std::logic_error("state behaviour registered twice: " + type.name);
    // The key is a separate copy because the type, name included, is moved into the same map entry
    // on the next line.
    std::string key = type.name;
    types.emplace(std::move(key), std::move(type));
}

// Null fields leave the object as it was constructed, and so does a field that is not mentioned.
// An unknown key is an error rather than being skipped, which catches misspelt names. Fields are
// written one by one, so after a throw the object may be partly filled and should be dropped.
void ReadStateBehaviourFields(const TypeInfo& info, void* object, const nlohmann::json& fields) {
    if (fields.is_null()) return;
    if (!fields.is_object()) throw FieldError("expected an object of " + info.name + " fields");
    NoSceneContext ctx;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* field = info.FindField(it.key());
        if (!field) throw FieldError(it.key() + ": no such field on " + info.name);
        try {
            field->read(object, it.value(), ctx);
        } catch (const FieldError& e) {
            throw FieldError(it.key() + ": " + e.what());
        }
    }
}

// ---- The asset --------------------------------------------------------------------------------

namespace {

// Binary search over (id, index) pairs, which must already be sorted. Pairing the id with
// INT32_MIN lands on the first entry with that id, whatever its index. In {(-5,1), (3,0), (9,2)},
// id 3 finds (3,0) and returns 0; id 4 lands on (9,2), does not match and returns -1.
int FindSorted(const std::vector<std::pair<int, int>>& sorted, int id) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(id, INT32_MIN));
    return it != sorted.end() && it->first == id ? it->second : -1;
}

}  // namespace

// Returns an index into this layer's states, or -1. It works only after Layer has sorted
// stateById.
int AnimatorLayerDef::FindState(int id) const { return FindSorted(stateById, id); }
// Returns an index into parameters, or -1. It works only after Parameters has sorted paramById_.
int AnimatorController::FindParameter(int id) const { return FindSorted(paramById_, id); }

// Flat indices number the states of all layers in one run. With layers of 2 and 3 states, flat
// index 3 is the pair (1, 1): the second state of the second layer. Out of range gives null, so -1
// can be passed in. The pointer leads into the layer's vector and lasts only as long as the
// controller is left unchanged.
const AnimatorStateDef* AnimatorController::FlatState(int flat) const {
    if (flat < 0 || flat >= static_cast<int>(flat_.size())) return nullptr;
    return &layers[flat_[flat].first].states[flat_[flat].second];
}

// ---- Parsing ----------------------------------------------------------------------------------

namespace {

using namespace jsonpath;

// Exactly three numbers are required; a bad element is reported under its own index rather than
// under the whole list.
Vec3 Vector(const json& v, const std::string& at) {
    if (!v.is_array() || v.size() != 3) Fail(at, "expected a list of 3 numbers");
    Vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = Number(v[i], Index(at, i));
    return out;
}

// Fills the controller while it walks the JSON, so a failure part way leaves it half built;
// ParseAnimatorController therefore hands it a temporary. Names are resolved to indices on the
// way, which fixes the order: parameters before layers, and within a layer states before the
// default state and the transitions.
class ControllerParser {
public:
    explicit ControllerParser(AnimatorController& out) : controller_(out) {}

    void Parse(const json& root) {
        OnlyKeys(root, "", {"comment", "parameters", "layers"});
        // Only checked to be a string; the text is not kept.
        if (const json* value = Opt(root, "comment")) String(*value, "comment");
        // Read before the layers wherever it stands in the file, because root motion and
        // conditions look parameters up by name. Without the key, a reference to a parameter fails
        // as unknown.
        if (const json* value = Opt(root, "parameters")) Parameters(*value);
        const json& layers = Need(root, "", "layers");
        if (!layers.is_array() || layers.empty()) Fail("layers", "expected a list of at least one layer");
        for (size_t i = 0; i < layers.size(); ++i) Layer(layers[i], Index("layers", i));
    }

private:
    void Parameters(const json& list) {
        if (!list.is_array()) Fail("parameters", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = Index("parameters", i);
            const json& entry = list[i];
            OnlyKeys(entry, at, {"name", "type", "default"});
            AnimatorParamDef param;
            param.name = String(Need(entry, at, "name"), Join(at, "name"));
            param.id = AnimatorStringToHash(param.name);
            // Compares hashes, so two different names that collide are refused as well; otherwise
            // a lookup by id could not tell them apart. The scan is linear because paramById_ is
            // not sorted until the loop ends.
            for (const auto& existing : controller_.parameters)
                if (existing.id == param.id) Fail(Join(at, "name"), "parameter '" + param.name + "' is listed twice");
            const std::string type = String(Need(entry, at, "type"), Join(at, "type"));
            const json* def = Opt(entry, "default");
            const std::string defAt = Join(at, "default");
            if (type == "float") {
                param.type = AnimatorParamType::Float;
                if (def) param.defaultFloat = Number(*def, defAt);
            } else if (type == "int") {
                param.type = AnimatorParamType::Int;
                if (def) {
                    // This tests the JSON number's type, not its value: 2 passes, while 2.0 is
                    // stored as floating point and is refused.
                    if (!def->is_number_integer()) Fail(defAt, "expected a whole number");
                    // Read in 64 bits first so that the range can be tested before narrowing:
                    // 3000000000 is refused instead of turning into a negative int.
                    const int64_t wide = def->get<int64_t>();
                    if (wide < INT32_MIN || wide > INT32_MAX) Fail(defAt, "number out of range");
                    param.defaultInt = static_cast<int>(wide);
                }
            } else if (type == "bool") {
                param.type = AnimatorParamType::Bool;
                if (def) param.defaultBool = Bool(*def, defAt);
            } else if (type == "trigger") {
                param.type = AnimatorParamType::Trigger;
                if (def) Fail(defAt, "a trigger has no default (it starts unset)");
            } else {
                Fail(Join(at, "type"), "unknown type '" + type + "' (float, int, bool or trigger)");
            }
            // Taken before the push_back below, so the size is the index the new parameter is
            // about to get.
            controller_.paramById_.emplace_back(param.id, static_cast<int>(controller_.parameters.size()));
            controller_.parameters.push_back(std::move(param));
        }
        // FindParameter's binary search needs this order. The pairs sort by id, and the ids are
        // unique by now.
        std::sort(controller_.paramById_.begin(), controller_.paramById_.end());
    }

    // Turns a parameter name into its index in controller_.parameters, accepting only the allowed
    // types. The text in what ends the error message, as in "parameter 'x' is not a float".
    int Param(const json& v, const std::string& at, std::initializer_list<AnimatorParamType> allowed,
              const char* what) {
        const std::string name = String(v, at);
        const int index = controller_.FindParameter(AnimatorStringToHash(name));
        if (index < 0) Fail(at, "unknown parameter '" + name + "'");
        for (AnimatorParamType type : allowed)
            if (controller_.parameters[index].type == type) return index;
        // No return follows, so this function relies on Fail never returning.
        Fail(at, "parameter '" + name + "' is not " + what);
    }

    void Layer(const json& j, const std::string& at) {
        OnlyKeys(j, at, {"name", "states", "defaultState", "transitions"});
        // The reference stays good for the whole call because no other layer is added until it
        // ends.
        AnimatorLayerDef& layer = controller_.layers.emplace_back();
        // The layer is already in the list here, hence the minus one: the first layer, if unnamed,
        // becomes "Layer 0".
        layer.name = Opt(j, "name") ? String(j["name"], Join(at, "name"))
                                    : "Layer " + std::to_string(controller_.layers.size() - 1);
        const json& states = Need(j, at, "states");
        const std::string statesAt = Join(at, "states");
        if (!states.is_array() || states.empty()) Fail(statesAt, "expected a list of at least one state");
        for (size_t i = 0; i < states.size(); ++i) State(layer, states[i], Index(statesAt, i));
        // Must come after the last state and before the first StateRef, which searches this list
        // by id.
        std::sort(layer.stateById.begin(), layer.stateById.end());

        // Without a defaultState key the first listed state is used; it exists, since an empty
        // list was refused above.
        layer.defaultState = 0;
        if (const json* defaultState = Opt(j, "defaultState"))
            layer.defaultState = StateRef(layer, *defaultState, Join(at, "defaultState"), false);

        // Read after all the states, so a transition may name a state that is listed later.
        if (const json* list = Opt(j, "transitions")) {
            const std::string transitionsAt = Join(at, "transitions");
            if (!list->is_array()) Fail(transitionsAt, "expected a list");
            for (size_t i = 0; i < list->size(); ++i) Transition(layer, (*list)[i], Index(transitionsAt, i));
        }
        // Appends (layer, state) pairs in the order in which State handed out flatIndex, so
        // flat_[s.flatIndex] leads back to s. Adding states in any other order, or skipping one
        // here, would make FlatState return the wrong state.
        const int layerIndex = static_cast<int>(controller_.layers.size() - 1);
        for (size_t stateIndex = 0; stateIndex < layer.states.size(); ++stateIndex)
            controller_.flat_.emplace_back(layerIndex, static_cast<int>(stateIndex));
    }

    // Returns an index into layer.states, or -1 for "Any State" where allowAny permits it. The
    // special name is tested before the lookup; no real state is hidden by this, since State
    // refuses that name.
    int StateRef(const AnimatorLayerDef& layer, const json& v, const std::string& at, bool allowAny) {
        const std::string name = String(v, at);
        if (name == "Any State") {
            if (allowAny) return -1;
            Fail(at, "'Any State' can only be the source of a transition");
        }
        const int index = layer.FindState(AnimatorStringToHash(name));
        if (index < 0) Fail(at, "no state '" + name + "' in layer '" + layer.name + "'");
        return index;
    }

    void State(AnimatorLayerDef& layer, const json& j, const std::string& at) {
        OnlyKeys(j, at, {"name", "length", "loop", "speed", "rootMotion", "events", "behaviours", "pose"});
        AnimatorStateDef state;
        state.name = String(Need(j, at, "name"), Join(at, "name"));
        if (state.name == "Any State") Fail(Join(at, "name"), "'Any State' is reserved");
        state.id = AnimatorStringToHash(state.name);
        // Only this layer is searched, so states in different layers may share a name. As with
        // parameters, a hash collision counts as a duplicate.
        for (const auto& other : layer.states)
            if (other.id == state.id) Fail(Join(at, "name"), "state '" + state.name + "' is listed twice in the layer");
        if (const json* value = Opt(j, "length")) {
            state.length = Number(*value, Join(at, "length"));
            // Zero is refused too, because Events divides by the length. For the same reason the
            // length is read before the events.
            if (state.length <= 0) Fail(Join(at, "length"), "must be more than 0 seconds");
        }
        if (const json* value = Opt(j, "loop")) state.loop = Bool(*value, Join(at, "loop"));
        if (const json* value = Opt(j, "speed")) {
            state.speed = Number(*value, Join(at, "speed"));
            // Zero is accepted; only negative speeds are refused.
            if (state.speed < 0) Fail(Join(at, "speed"), "must not be negative");
        }
        if (const json* value = Opt(j, "rootMotion")) RootMotion(state, *value, Join(at, "rootMotion"));
        if (const json* value = Opt(j, "events")) Events(state, *value, Join(at, "events"));
        if (const json* value = Opt(j, "behaviours")) Behaviours(state, *value, Join(at, "behaviours"));
        if (const json* value = Opt(j, "pose")) Pose(state, *value, Join(at, "pose"));
        // Counts on across layers, unlike the index stored in stateById on the next line, which is
        // the position within this layer.
        state.flatIndex = controller_.stateCount++;
        layer.stateById.emplace_back(state.id, static_cast<int>(layer.states.size()));
        layer.states.push_back(std::move(state));
    }

    void RootMotion(AnimatorStateDef& state, const json& j, const std::string& at) {
        OnlyKeys(j, at, {"constant", "param", "perUnit", "turn"});
        RootMotionDef& motion = state.rootMotion;
        if (const json* value = Opt(j, "constant")) motion.constant = Vector(*value, Join(at, "constant"));
        const json* param = Opt(j, "param");
        const json* perUnit = Opt(j, "perUnit");
        // True when exactly one of the two is given. The error path names the absent one: with
        // only "param" present it points at "perUnit".
        if ((param == nullptr) != (perUnit == nullptr))
            Fail(Join(at, param ? "perUnit" : "param"), "'param' and 'perUnit' go together");
        if (param) {
            motion.param = Param(*param, Join(at, "param"), {AnimatorParamType::Float}, "a float");
            motion.perUnit = Vector(*perUnit, Join(at, "perUnit"));
        }
        // Follows the same pairing rule as the movement above, but with single numbers in place of
        // vectors.
        if (const json* turn = Opt(j, "turn")) {
            const std::string turnAt = Join(at, "turn");
            OnlyKeys(*turn, turnAt, {"constant", "param", "perUnit"});
            if (const json* value = Opt(*turn, "constant"))
                motion.turnConstant = Number(*value, Join(turnAt, "constant"));
            const json* turnParam = Opt(*turn, "param");
            const json* turnPerUnit = Opt(*turn, "perUnit");
            if ((turnParam == nullptr) != (turnPerUnit == nullptr))
                Fail(Join(turnAt, turnParam ? "perUnit" : "param"), "'param' and 'perUnit' go together");
            if (turnParam) {
                motion.turnParam = Param(*turnParam, Join(turnAt, "param"), {AnimatorParamType::Float}, "a float");
                motion.turnPerUnit = Number(*turnPerUnit, Join(turnAt, "perUnit"));
            }
        }
        // Set whenever the key is present, even for an empty object that leaves every motion value
        // at its default.
        state.hasRootMotion = true;
    }

    void Events(AnimatorStateDef& state, const json& list, const std::string& at) {
        if (!list.is_array()) Fail(at, "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string eventAt = Index(at, i);
            const json& entry = list[i];
            OnlyKeys(entry, eventAt, {"time", "call", "arg"});
            AnimationEventDef event;
            event.time = Number(Need(entry, eventAt, "time"), Join(eventAt, "time"));
            // Both ends are allowed, so an event may sit exactly at the clip's end, where its
            // normalised time is 1.
            if (event.time < 0 || event.time > state.length)
                Fail(Join(eventAt, "time"),
                     "must lie within the clip (0 to " + std::to_string(state.length) + " seconds)");
            // Seconds become a fraction of the clip: 0.5 in a clip of 2 seconds gives 0.25.
            event.normalized = static_cast<double>(event.time) / state.length;
            event.call = String(Need(entry, eventAt, "call"), Join(eventAt, "call"));
            if (const json* a = Opt(entry, "arg")) {
                if (!(a->is_boolean() || a->is_number() || a->is_string()))
                    Fail(Join(eventAt, "arg"), "expected true/false, a number or a string");
                event.hasArg = true;
                event.arg = *a;
            }
            state.events.push_back(std::move(event));
        }
        // A stable sort, so events at the same time keep their order in the file.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
        // Numbered after the sort, so indices rise with time within a state. The count runs on
        // through all states and layers and ends as the total number of events.
        for (auto& event : state.events) event.index = controller_.eventCount++;
    }

    void Behaviours(AnimatorStateDef& state, const json& list, const std::string& at) {
        if (!list.is_array()) Fail(at, "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string behaviourAt = Index(at, i);
            const json& entry = list[i];
            OnlyKeys(entry, behaviourAt, {"type", "fields"});
            const std::string type = String(Need(entry, behaviourAt, "type"), Join(behaviourAt, "type"));
            StateBehaviourDef behaviour;
            // Looked up while the file is parsed, so a behaviour type has to be registered before
            // a controller that names it is loaded.
            behaviour.type = FindStateBehaviourType(type);
            if (!behaviour.type) Fail(Join(behaviourAt, "type"), "unknown state behaviour '" + type + "'");
            if (const json* fields = Opt(entry, "fields")) behaviour.fields = *fields;
            // Made once here so a bad field fails the load, not the first animator that uses it.
            try {
                behaviour.type->make(behaviour.fields);
            } catch (const FieldError& e) {
                Fail(Join(behaviourAt, "fields"), e.what());
            }
            state.behaviours.push_back(std::move(behaviour));
            ++controller_.behaviourCount;
        }
    }

    // Limb names are gathered into one list for the whole controller, and each swing refers to its
    // limb by index. States that pose the same limb therefore share one entry.
    void Pose(AnimatorStateDef& state, const json& j, const std::string& at) {
        if (!j.is_object()) Fail(at, "expected an object of limb name to swing");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string limbAt = Join(at, it.key());
            const json& limb = it.value();
            OnlyKeys(limb, limbAt, {"axis", "amplitude", "offset", "bias", "frequency", "phase"});
            LimbSwingDef swing;
            if (it.key().empty()) Fail(limbAt, "a limb needs a name");
            auto found = std::find(controller_.limbs.begin(), controller_.limbs.end(), it.key());
            // For a new name, found is the end, so this gives the current size, which is the index
            // the push_back below fills. It has to be worked out first, as push_back may
            // invalidate the iterator.
            swing.limb = static_cast<int>(found - controller_.limbs.begin());
            if (found == controller_.limbs.end()) {
                controller_.limbs.push_back(it.key());
                // Runs parallel to limbs, one flag for each name, so the two must grow together.
                controller_.limbMoves.push_back(0);
            }
            if (const json* axis = Opt(limb, "axis")) {
                swing.axis = Vector(*axis, Join(limbAt, "axis"));
                // Checked before normalising, which would divide by a length near zero. Any other
                // length is accepted: (0, 2, 0) becomes (0, 1, 0).
                if (glm::length(swing.axis) < 1e-6f) Fail(Join(limbAt, "axis"), "must not be zero");
                swing.axis = glm::normalize(swing.axis);
            }
            if (const json* offset = Opt(limb, "offset")) {
                swing.offset = Vector(*offset, Join(limbAt, "offset"));
                // The flag belongs to the limb, not the state: one state with an offset sets it
                // for the whole controller, and nothing clears it.
                controller_.limbMoves[swing.limb] = 1;
                if (const json* amplitude = Opt(limb, "amplitude"))
                    swing.amplitude = Number(*amplitude, Join(limbAt, "amplitude"));
            } else {
                // Without an offset the amplitude is required, even for a limb that only wants a
                // bias; such a limb has to give 0.
                swing.amplitude = Number(Need(limb, limbAt, "amplitude"), Join(limbAt, "amplitude"));
            }
            if (const json* frequency = Opt(limb, "frequency"))
                swing.frequency = Number(*frequency, Join(limbAt, "frequency"));
            if (const json* phase = Opt(limb, "phase")) swing.phase = Number(*phase, Join(limbAt, "phase"));
            if (const json* bias = Opt(limb, "bias")) swing.bias = Number(*bias, Join(limbAt, "bias"));
            state.pose.push_back(swing);
        }
    }

    void Transition(AnimatorLayerDef& layer, const json& j, const std::string& at) {
        OnlyKeys(j, at, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"});
        AnimatorTransitionDef transition;
        // "Any State" is allowed as the source and comes back as -1, but is refused as the target
        // on the next line.
        transition.from = StateRef(layer, Need(j, at, "from"), Join(at, "from"), true);
        transition.to = StateRef(layer, Need(j, at, "to"), Join(at, "to"), false);
        if (const json* value = Opt(j, "hasExitTime")) transition.hasExitTime = Bool(*value, Join(at, "hasExitTime"));
        // Depends on hasExitTime having been read just above. There is no upper limit, so values
        // beyond 1 are accepted.
        if (const json* value = Opt(j, "exitTime")) {
            if (!transition.hasExitTime) Fail(Join(at, "exitTime"), "given without \"hasExitTime\": true");
            transition.exitTime = Number(*value, Join(at, "exitTime"));
            if (transition.exitTime < 0) Fail(Join(at, "exitTime"), "must not be negative");
        }
        if (const json* value = Opt(j, "duration")) {
            transition.duration = Number(*value, Join(at, "duration"));
            if (transition.duration < 0) Fail(Join(at, "duration"), "must not be negative");
        }
        if (const json* value = Opt(j, "canTransitionToSelf")) {
            if (transition.from != -1) Fail(Join(at, "canTransitionToSelf"), "only for transitions from 'Any State'");
            transition.canTransitionToSelf = Bool(*value, Join(at, "canTransitionToSelf"));
        }
        if (transition.from == -1 && transition.hasExitTime)
            Fail(Join(at, "hasExitTime"), "'Any State' has no exit time");
        if (const json* list = Opt(j, "conditions")) {
            const std::string conditionsAt = Join(at, "conditions");
            if (!list->is_array()) Fail(conditionsAt, "expected a list");
            for (size_t i = 0; i < list->size(); ++i)
                transition.conditions.push_back(Condition((*list)[i], Index(conditionsAt, i)));
        }
        if (transition.conditions.empty() && !transition.hasExitTime)
            Fail(at, "a transition needs conditions or an exit time, or it would fire every frame");
        // Transitions are stored once per layer; the source state, or the "Any State" list, keeps
        // only indices into that vector. Each of those lists stays in file order.
        const int index = static_cast<int>(layer.transitions.size());
        if (transition.from == -1) layer.anyStateTransitions.push_back(index);
        else layer.states[transition.from].transitions.push_back(index);
        layer.transitions.push_back(std::move(transition));
    }

    // The mode decides which parameter types are acceptable, so it is sorted out before the
    // parameter is resolved. A trigger can be used only with If.
    TransitionCondition Condition(const json& j, const std::string& at) {
        OnlyKeys(j, at, {"param", "mode", "threshold"});
        TransitionCondition condition;
        const std::string mode = String(Need(j, at, "mode"), Join(at, "mode"));
        using T = AnimatorParamType;
        const std::string paramAt = Join(at, "param");
        const json& paramJson = Need(j, at, "param");
        if (mode == "If") {
            condition.mode = ConditionMode::If;
            condition.param = Param(paramJson, paramAt, {T::Bool, T::Trigger}, "a bool or a trigger");
        } else if (mode == "IfNot") {
            condition.mode = ConditionMode::IfNot;
            condition.param = Param(paramJson, paramAt, {T::Bool}, "a bool");
        } else if (mode == "Greater" || mode == "Less") {
            // An int parameter may have a fractional threshold here, such as Greater than 2.5; the
            // whole-number check below covers only Equals and NotEqual.
            condition.mode = mode == "Greater" ? ConditionMode::Greater : ConditionMode::Less;
            condition.param = Param(paramJson, paramAt, {T::Float, T::Int}, "a float or an int");
        } else if (mode == "Equals" || mode == "NotEqual") {
            condition.mode = mode == "Equals" ? ConditionMode::Equals : ConditionMode::NotEqual;
            condition.param = Param(paramJson, paramAt, {T::Int}, "an int");
        } else {
            Fail(Join(at, "mode"), "unknown mode '" + mode + "' (If, IfNot, Greater, Less, Equals, NotEqual)");
        }
        const json* threshold = Opt(j, "threshold");
        const bool wantsThreshold = condition.mode != ConditionMode::If && condition.mode != ConditionMode::IfNot;
        if (wantsThreshold && !threshold) Fail(Join(at, "threshold"), "missing");
        if (!wantsThreshold && threshold) Fail(Join(at, "threshold"), "If and IfNot take no threshold");
        if (threshold) {
            condition.threshold = Number(*threshold, Join(at, "threshold"));
            // Like the int default, this goes by the JSON number's type: 3 is accepted and 3.0 is
            // not.
            if ((condition.mode == ConditionMode::Equals || condition.mode == ConditionMode::NotEqual) &&
                !threshold->is_number_integer())
                Fail(Join(at, "threshold"), "expected a whole number for an int parameter");
        }
        return condition;
    }

    // Not owned; it must outlive the parser.
    AnimatorController& controller_;
};

}  // namespace

bool ParseAnimatorController(const std::string& name, const std::string& path, const std::string& text,
                             AnimatorController& out, std::string& error) {
    // Parsed into a local and moved out only on success, so a failed load leaves the caller's
    // controller as it was, with no half-read layers in it.
    AnimatorController parsed;
    parsed.name = name;
    parsed.path = path;
    if (!ReadContent(path, text, error, [&parsed](const json& root) { ControllerParser(parsed).Parse(root); }))
        return false;
    out = std::move(parsed);
    return true;
}

bool LoadAnimatorControllerFile(const std::string& name, const std::string& path, AnimatorController& out,
                                std::string& error) {
    // 4u << 20 is 4194304 bytes, or 4 MiB.
    constexpr size_t kMaxControllerBytes = 4u << 20;
    return LoadContentFile(name, path, kMaxControllerBytes, out, error, &ParseAnimatorController);
}

}  // namespace kh
