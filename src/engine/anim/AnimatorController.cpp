// Reading animator controller files into the state-machine asset, and the per-engine cache of them.
#include "engine/anim/AnimatorController.h"
#include "engine/base/JsonPath.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/scene/Engine.h"
#include "engine/base/FileIO.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

int AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}


// ---- Behaviour types --------------------------------------------------------------------------

namespace {

std::map<std::string, StateBehaviourType, std::less<>>& BehaviourTypes() {
    static std::map<std::string, StateBehaviourType, std::less<>> types;
    return types;
}

// Controllers are shared content: behaviour fields hold plain values, never scene references.
class NoSceneContext : public LoadContext {
public:
    EngineObject* Resolve(const std::string& ref) override {
        throw FieldError("'" + ref + "': a controller cannot refer to scene objects");
    }
    TypeRegistry& registry() override { return Registry(); }
};

}  // namespace

const StateBehaviourType* FindStateBehaviourType(std::string_view name) {
    auto& types = BehaviourTypes();
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

void AddStateBehaviourType(StateBehaviourType type) {
    auto& types = BehaviourTypes();
    if (types.count(type.name)) return;  // registered once per process, like every type
    std::string key = type.name;
    types.emplace(std::move(key), std::move(type));
}

void ReadStateBehaviourFields(const TypeInfo& info, void* object, const nlohmann::json& fields) {
    if (fields.is_null()) return;
    if (!fields.is_object()) throw FieldError("expected an object of " + info.name + " fields");
    NoSceneContext ctx;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        if (!f) throw FieldError(it.key() + ": no such field on " + info.name);
        try {
            f->read(object, it.value(), ctx);
        } catch (const FieldError& e) {
            throw FieldError(it.key() + ": " + e.what());
        }
    }
}

// ---- The asset --------------------------------------------------------------------------------

namespace {

int FindSorted(const std::vector<std::pair<int, int>>& v, int id) {
    auto it = std::lower_bound(v.begin(), v.end(), std::make_pair(id, INT32_MIN));
    return it != v.end() && it->first == id ? it->second : -1;
}

}  // namespace

int AnimatorLayerDef::FindState(int id) const { return FindSorted(stateById, id); }
int AnimatorController::FindParameter(int id) const { return FindSorted(paramById_, id); }

const AnimatorStateDef* AnimatorController::FlatState(int flat) const {
    if (flat < 0 || flat >= static_cast<int>(flat_.size())) return nullptr;
    return &layers[flat_[flat].first].states[flat_[flat].second];
}

// ---- Parsing ----------------------------------------------------------------------------------

namespace {

using namespace jsonpath;

Vec3 Vector(const json& v, const std::string& at) {
    if (!v.is_array() || v.size() != 3) Fail(at, "expected a list of 3 numbers");
    Vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = Number(v[i], Index(at, i));
    return out;
}

class ControllerParser {
public:
    explicit ControllerParser(AnimatorController& out) : c_(out) {}

    void Parse(const json& root) {
        OnlyKeys(root, "", {"comment", "parameters", "layers"});
        if (const json* p = Opt(root, "comment")) String(*p, "comment");
        if (const json* p = Opt(root, "parameters")) Parameters(*p);
        const json& layers = Need(root, "", "layers");
        if (!layers.is_array() || layers.empty()) Fail("layers", "expected a list of at least one layer");
        for (size_t i = 0; i < layers.size(); ++i) Layer(layers[i], Index("layers", i));
    }

private:
    void Parameters(const json& list) {
        if (!list.is_array()) Fail("parameters", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = Index("parameters", i);
            const json& j = list[i];
            OnlyKeys(j, at, {"name", "type", "default"});
            AnimatorParamDef p;
            p.name = String(Need(j, at, "name"), Join(at, "name"));
            p.id = AnimatorStringToHash(p.name);
            for (const auto& q : c_.parameters)
                if (q.id == p.id) Fail(Join(at, "name"), "parameter '" + p.name + "' is listed twice");
            const std::string type = String(Need(j, at, "type"), Join(at, "type"));
            const json* def = Opt(j, "default");
            const std::string defAt = Join(at, "default");
            if (type == "float") {
                p.type = AnimatorParamType::Float;
                if (def) p.defaultFloat = Number(*def, defAt);
            } else if (type == "int") {
                p.type = AnimatorParamType::Int;
                if (def) {
                    if (!def->is_number_integer()) Fail(defAt, "expected a whole number");
                    const int64_t x = def->get<int64_t>();
                    if (x < INT32_MIN || x > INT32_MAX) Fail(defAt, "number out of range");
                    p.defaultInt = static_cast<int>(x);
                }
            } else if (type == "bool") {
                p.type = AnimatorParamType::Bool;
                if (def) p.defaultBool = Bool(*def, defAt);
            } else if (type == "trigger") {
                p.type = AnimatorParamType::Trigger;
                if (def) Fail(defAt, "a trigger has no default (it starts unset)");
            } else {
                Fail(Join(at, "type"), "unknown type '" + type + "' (float, int, bool or trigger)");
            }
            c_.paramById_.emplace_back(p.id, static_cast<int>(c_.parameters.size()));
            c_.parameters.push_back(std::move(p));
        }
        std::sort(c_.paramById_.begin(), c_.paramById_.end());
    }

    int Param(const json& v, const std::string& at, std::initializer_list<AnimatorParamType> allowed, const char* what) {
        const std::string name = String(v, at);
        const int index = c_.FindParameter(AnimatorStringToHash(name));
        if (index < 0) Fail(at, "unknown parameter '" + name + "'");
        for (AnimatorParamType t : allowed)
            if (c_.parameters[index].type == t) return index;
        Fail(at, "parameter '" + name + "' is not " + what);
    }

    void Layer(const json& j, const std::string& at) {
        OnlyKeys(j, at, {"name", "states", "defaultState", "transitions"});
        AnimatorLayerDef& layer = c_.layers.emplace_back();
        layer.name = Opt(j, "name") ? String(j["name"], Join(at, "name")) : "Layer " + std::to_string(c_.layers.size() - 1);
        const json& states = Need(j, at, "states");
        const std::string statesAt = Join(at, "states");
        if (!states.is_array() || states.empty()) Fail(statesAt, "expected a list of at least one state");
        for (size_t i = 0; i < states.size(); ++i) State(layer, states[i], Index(statesAt, i));
        std::sort(layer.stateById.begin(), layer.stateById.end());

        layer.defaultState = 0;
        if (const json* d = Opt(j, "defaultState")) layer.defaultState = StateRef(layer, *d, Join(at, "defaultState"), false);

        if (const json* list = Opt(j, "transitions")) {
            const std::string tAt = Join(at, "transitions");
            if (!list->is_array()) Fail(tAt, "expected a list");
            for (size_t i = 0; i < list->size(); ++i) Transition(layer, (*list)[i], Index(tAt, i));
        }
        const int layerIndex = static_cast<int>(c_.layers.size() - 1);
        for (size_t s = 0; s < layer.states.size(); ++s) c_.flat_.emplace_back(layerIndex, static_cast<int>(s));
    }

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
        AnimatorStateDef s;
        s.name = String(Need(j, at, "name"), Join(at, "name"));
        if (s.name == "Any State") Fail(Join(at, "name"), "'Any State' is reserved");
        s.id = AnimatorStringToHash(s.name);
        for (const auto& other : layer.states)
            if (other.id == s.id) Fail(Join(at, "name"), "state '" + s.name + "' is listed twice in the layer");
        if (const json* v = Opt(j, "length")) {
            s.length = Number(*v, Join(at, "length"));
            if (s.length <= 0) Fail(Join(at, "length"), "must be more than 0 seconds");
        }
        if (const json* v = Opt(j, "loop")) s.loop = Bool(*v, Join(at, "loop"));
        if (const json* v = Opt(j, "speed")) {
            s.speed = Number(*v, Join(at, "speed"));
            if (s.speed < 0) Fail(Join(at, "speed"), "must not be negative");
        }
        if (const json* v = Opt(j, "rootMotion")) RootMotion(s, *v, Join(at, "rootMotion"));
        if (const json* v = Opt(j, "events")) Events(s, *v, Join(at, "events"));
        if (const json* v = Opt(j, "behaviours")) Behaviours(s, *v, Join(at, "behaviours"));
        if (const json* v = Opt(j, "pose")) Pose(s, *v, Join(at, "pose"));
        s.flatIndex = c_.stateCount++;
        layer.stateById.emplace_back(s.id, static_cast<int>(layer.states.size()));
        layer.states.push_back(std::move(s));
    }

    void RootMotion(AnimatorStateDef& s, const json& j, const std::string& at) {
        OnlyKeys(j, at, {"constant", "param", "perUnit", "turn"});
        RootMotionDef& m = s.rootMotion;
        if (const json* v = Opt(j, "constant")) m.constant = Vector(*v, Join(at, "constant"));
        const json* param = Opt(j, "param");
        const json* perUnit = Opt(j, "perUnit");
        if ((param == nullptr) != (perUnit == nullptr))
            Fail(Join(at, param ? "perUnit" : "param"), "'param' and 'perUnit' go together");
        if (param) {
            m.param = Param(*param, Join(at, "param"), {AnimatorParamType::Float}, "a float");
            m.perUnit = Vector(*perUnit, Join(at, "perUnit"));
        }
        if (const json* t = Opt(j, "turn")) {
            const std::string tAt = Join(at, "turn");
            OnlyKeys(*t, tAt, {"constant", "param", "perUnit"});
            if (const json* v = Opt(*t, "constant")) m.turnConstant = Number(*v, Join(tAt, "constant"));
            const json* tp = Opt(*t, "param");
            const json* tu = Opt(*t, "perUnit");
            if ((tp == nullptr) != (tu == nullptr))
                Fail(Join(tAt, tp ? "perUnit" : "param"), "'param' and 'perUnit' go together");
            if (tp) {
                m.turnParam = Param(*tp, Join(tAt, "param"), {AnimatorParamType::Float}, "a float");
                m.turnPerUnit = Number(*tu, Join(tAt, "perUnit"));
            }
        }
        s.hasRootMotion = true;
    }

    void Events(AnimatorStateDef& s, const json& list, const std::string& at) {
        if (!list.is_array()) Fail(at, "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string eAt = Index(at, i);
            const json& j = list[i];
            OnlyKeys(j, eAt, {"time", "call", "arg"});
            AnimationEventDef e;
            e.time = Number(Need(j, eAt, "time"), Join(eAt, "time"));
            if (e.time < 0 || e.time > s.length)
                Fail(Join(eAt, "time"), "must lie within the clip (0 to " + std::to_string(s.length) + " seconds)");
            e.normalized = static_cast<double>(e.time) / s.length;
            e.call = String(Need(j, eAt, "call"), Join(eAt, "call"));
            if (const json* a = Opt(j, "arg")) {
                if (!(a->is_boolean() || a->is_number() || a->is_string()))
                    Fail(Join(eAt, "arg"), "expected true/false, a number or a string");
                e.hasArg = true;
                e.arg = *a;
            }
            s.events.push_back(std::move(e));
        }
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
        for (auto& e : s.events) e.index = c_.eventCount++;
    }

    void Behaviours(AnimatorStateDef& s, const json& list, const std::string& at) {
        if (!list.is_array()) Fail(at, "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string bAt = Index(at, i);
            const json& j = list[i];
            OnlyKeys(j, bAt, {"type", "fields"});
            const std::string type = String(Need(j, bAt, "type"), Join(bAt, "type"));
            StateBehaviourDef b;
            b.type = FindStateBehaviourType(type);
            if (!b.type) Fail(Join(bAt, "type"), "unknown state behaviour '" + type + "'");
            if (const json* f = Opt(j, "fields")) b.fields = *f;
            // Made once here so a bad field fails the load, not the first animator that uses it.
            try {
                b.type->make(b.fields);
            } catch (const FieldError& e) {
                Fail(Join(bAt, "fields"), e.what());
            }
            s.behaviours.push_back(std::move(b));
            ++c_.behaviourCount;
        }
    }

    void Pose(AnimatorStateDef& s, const json& j, const std::string& at) {
        if (!j.is_object()) Fail(at, "expected an object of limb name to swing");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string lAt = Join(at, it.key());
            const json& v = it.value();
            OnlyKeys(v, lAt, {"axis", "amplitude", "frequency", "phase"});
            LimbSwingDef l;
            if (it.key().empty()) Fail(lAt, "a limb needs a name");
            auto found = std::find(c_.limbs.begin(), c_.limbs.end(), it.key());
            l.limb = static_cast<int>(found - c_.limbs.begin());
            if (found == c_.limbs.end()) c_.limbs.push_back(it.key());
            if (const json* a = Opt(v, "axis")) {
                l.axis = Vector(*a, Join(lAt, "axis"));
                if (glm::length(l.axis) < 1e-6f) Fail(Join(lAt, "axis"), "must not be zero");
                l.axis = glm::normalize(l.axis);
            }
            l.amplitude = Number(Need(v, lAt, "amplitude"), Join(lAt, "amplitude"));
            if (const json* f = Opt(v, "frequency")) l.frequency = Number(*f, Join(lAt, "frequency"));
            if (const json* p = Opt(v, "phase")) l.phase = Number(*p, Join(lAt, "phase"));
            s.pose.push_back(l);
        }
    }

    void Transition(AnimatorLayerDef& layer, const json& j, const std::string& at) {
        OnlyKeys(j, at, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"});
        AnimatorTransitionDef t;
        t.from = StateRef(layer, Need(j, at, "from"), Join(at, "from"), true);
        t.to = StateRef(layer, Need(j, at, "to"), Join(at, "to"), false);
        if (const json* v = Opt(j, "hasExitTime")) t.hasExitTime = Bool(*v, Join(at, "hasExitTime"));
        if (const json* v = Opt(j, "exitTime")) {
            if (!t.hasExitTime) Fail(Join(at, "exitTime"), "given without \"hasExitTime\": true");
            t.exitTime = Number(*v, Join(at, "exitTime"));
            if (t.exitTime < 0) Fail(Join(at, "exitTime"), "must not be negative");
        }
        if (const json* v = Opt(j, "duration")) {
            t.duration = Number(*v, Join(at, "duration"));
            if (t.duration < 0) Fail(Join(at, "duration"), "must not be negative");
        }
        if (const json* v = Opt(j, "canTransitionToSelf")) {
            if (t.from != -1) Fail(Join(at, "canTransitionToSelf"), "only for transitions from 'Any State'");
            t.canTransitionToSelf = Bool(*v, Join(at, "canTransitionToSelf"));
        }
        if (t.from == -1 && t.hasExitTime) Fail(Join(at, "hasExitTime"), "'Any State' has no exit time");
        if (const json* list = Opt(j, "conditions")) {
            const std::string cAt = Join(at, "conditions");
            if (!list->is_array()) Fail(cAt, "expected a list");
            for (size_t i = 0; i < list->size(); ++i) t.conditions.push_back(Condition((*list)[i], Index(cAt, i)));
        }
        if (t.conditions.empty() && !t.hasExitTime)
            Fail(at, "a transition needs conditions or an exit time, or it would fire every frame");
        const int index = static_cast<int>(layer.transitions.size());
        if (t.from == -1) layer.anyStateTransitions.push_back(index);
        else layer.states[t.from].transitions.push_back(index);
        layer.transitions.push_back(std::move(t));
    }

    TransitionCondition Condition(const json& j, const std::string& at) {
        OnlyKeys(j, at, {"param", "mode", "threshold"});
        TransitionCondition c;
        const std::string mode = String(Need(j, at, "mode"), Join(at, "mode"));
        using T = AnimatorParamType;
        const std::string pAt = Join(at, "param");
        const json& p = Need(j, at, "param");
        if (mode == "If") {
            c.mode = ConditionMode::If;
            c.param = Param(p, pAt, {T::Bool, T::Trigger}, "a bool or a trigger");
        } else if (mode == "IfNot") {
            c.mode = ConditionMode::IfNot;
            c.param = Param(p, pAt, {T::Bool}, "a bool");
        } else if (mode == "Greater" || mode == "Less") {
            c.mode = mode == "Greater" ? ConditionMode::Greater : ConditionMode::Less;
            c.param = Param(p, pAt, {T::Float, T::Int}, "a float or an int");
        } else if (mode == "Equals" || mode == "NotEqual") {
            c.mode = mode == "Equals" ? ConditionMode::Equals : ConditionMode::NotEqual;
            c.param = Param(p, pAt, {T::Int}, "an int");
        } else {
            Fail(Join(at, "mode"), "unknown mode '" + mode + "' (If, IfNot, Greater, Less, Equals, NotEqual)");
        }
        const json* th = Opt(j, "threshold");
        const bool wantsThreshold = c.mode != ConditionMode::If && c.mode != ConditionMode::IfNot;
        if (wantsThreshold && !th) Fail(Join(at, "threshold"), "missing");
        if (!wantsThreshold && th) Fail(Join(at, "threshold"), "If and IfNot take no threshold");
        if (th) {
            c.threshold = Number(*th, Join(at, "threshold"));
            if ((c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual) && !th->is_number_integer())
                Fail(Join(at, "threshold"), "expected a whole number for an int parameter");
        }
        return c;
    }

    AnimatorController& c_;
};

}  // namespace

bool ParseAnimatorController(const std::string& name, const std::string& path, const std::string& text,
                             AnimatorController& out, std::string& error) {
    AnimatorController c;
    c.name = name;
    c.path = path;
    if (!ReadContent(path, text, error, [&c](const json& root) { ControllerParser(c).Parse(root); })) return false;
    out = std::move(c);
    return true;
}

bool LoadAnimatorControllerFile(const std::string& name, const std::string& path, AnimatorController& out,
                                std::string& error) {
    constexpr size_t kMaxControllerBytes = 4u << 20;
    return LoadContentFile(name, path, kMaxControllerBytes, out, error, &ParseAnimatorController);
}

}  // namespace kh
