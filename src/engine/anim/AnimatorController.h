// Animator controllers: the state-machine asset read from content/animators/NAME.json, and the cache that loads them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/Operation.h"
#include "engine/reflect/TypeRegistrar.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/ContentCache.h"

namespace kh {

class Animator;
class Engine;

// Parameter and state ids: a stable 32-bit hash of the name (FNV-1a), the same in every controller.
int AnimatorStringToHash(std::string_view name);

// ---- State behaviours -------------------------------------------------------------------------

// Script-like code attached to a state in the controller file. Each animator gets its own instances,
// so a behaviour may keep per-character state in its members.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator&, int /*layer*/) {}
    virtual void OnStateUpdate(Animator&, int /*layer*/) {}
    virtual void OnStateExit(Animator&, int /*layer*/) {}
};

// How the loader makes a behaviour named in a controller: create it and fill its registry fields.
struct StateBehaviourType {
    std::string name;
    const TypeInfo* info = nullptr;
    // Throws FieldError naming the field when the JSON does not fit.
    std::function<std::unique_ptr<StateBehaviour>(const nlohmann::json& fields)> make;
};

const StateBehaviourType* FindStateBehaviourType(std::string_view name);
void AddStateBehaviourType(StateBehaviourType type);
// Fills `object` (of registry type `info`) from {"field": value}; throws FieldError. References to
// scene objects are refused: a controller is shared content, not part of a scene.
void ReadStateBehaviourFields(const TypeInfo& info, void* object, const nlohmann::json& fields);

// Adds behaviour type T (with a static Reflect for its fields, possibly empty) from a type module's
// Register; controllers name it as the registry does.
template <class T>
void AddStateBehaviour(TypeRegistrar& r);

// ---- The asset --------------------------------------------------------------------------------

enum class AnimatorParamType { Float, Int, Bool, Trigger };

struct AnimatorParamDef {
    std::string name;
    int id = 0;
    AnimatorParamType type = AnimatorParamType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int param = 0;  // index into AnimatorController::parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransitionDef {
    int from = -1;  // state index in the layer; -1 for "Any State"
    int to = 0;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time of the source state
    float duration = 0.1f;             // seconds of cross-fade
    bool canTransitionToSelf = false;  // "Any State" transitions only
};

// Root motion of a state: local-space velocity (units/s) and turn rate (degrees/s about local up),
// each a constant plus a per-unit part times one float parameter.
struct RootMotionDef {
    Vec3 constant{0, 0, 0};
    int param = -1;  // float parameter index, -1 for none
    Vec3 perUnit{0, 0, 0};
    float turnConstant = 0;
    int turnParam = -1;
    float turnPerUnit = 0;
};

struct AnimationEventDef {
    float time = 0;         // seconds into the clip
    double normalized = 0;  // time / length
    std::string call;
    bool hasArg = false;
    nlohmann::json arg;  // kept for matching against each receiver's argument type
    int index = 0;       // across the whole controller
};

struct StateBehaviourDef {
    const StateBehaviourType* type = nullptr;
    nlohmann::json fields;
};

// A procedural swing of one limb: angle = amplitude * sin(2π (frequency * t + phase)), t being the
// state's normalised time (fraction of the clip) and phase in cycles. `bias` is added to the sine
// (1 keeps the swing on one side, between 0 and twice the amplitude); `offset` moves the limb along
// the same wave (a squat lowers the hips), in its parent's space.
struct LimbSwingDef {
    int limb = 0;  // index into AnimatorController::limbs
    Vec3 axis{1, 0, 0};
    float amplitude = 0;  // degrees
    Vec3 offset{0, 0, 0};
    float bias = 0;
    float frequency = 1;  // cycles per clip
    float phase = 0;      // cycles
};

struct AnimatorStateDef {
    std::string name;
    int id = 0;
    float length = 1;  // seconds
    bool loop = false;
    float speed = 1;
    RootMotionDef rootMotion;
    bool hasRootMotion = false;
    std::vector<AnimationEventDef> events;  // sorted by time
    std::vector<StateBehaviourDef> behaviours;
    std::vector<LimbSwingDef> pose;
    std::vector<int> transitions;  // indices into the layer's transitions, in file order
    int flatIndex = 0;             // across every layer
};

struct AnimatorLayerDef {
    std::string name;
    std::vector<AnimatorStateDef> states;
    int defaultState = 0;
    std::vector<AnimatorTransitionDef> transitions;
    std::vector<int> anyStateTransitions;        // evaluated before the current state's own
    std::vector<std::pair<int, int>> stateById;  // (id, index), sorted

    int FindState(int id) const;  // index or -1
};

class AnimatorController {
public:
    std::string name;
    std::string path;
    std::vector<AnimatorParamDef> parameters;
    std::vector<AnimatorLayerDef> layers;
    std::vector<std::string> limbs;  // every limb any state poses
    std::vector<uint8_t> limbMoves;  // per limb: some state offsets its position
    int stateCount = 0;              // across every layer
    int eventCount = 0;
    int behaviourCount = 0;

    int FindParameter(int id) const;  // index or -1
    const AnimatorStateDef* FlatState(int flat) const;

    // Look-up tables the loader fills.
    std::vector<std::pair<int, int>> paramById_;  // (id, index), sorted
    std::vector<std::pair<int, int>> flat_;       // flat index -> (layer, state)
};

// Builds `out` from the JSON text of `path`. On failure `error` names the file and the key path
// ("content/animators/X.json: layers[0].states[2].speed: expected a number").
bool ParseAnimatorController(const std::string& name, const std::string& path, const std::string& text,
                             AnimatorController& out, std::string& error);
bool LoadAnimatorControllerFile(const std::string& name, const std::string& path, AnimatorController& out,
                                std::string& error);

// Loads controllers from engine.contentRoot()/animators/NAME.json once each (an engine service).
class AnimatorControllerCache : public ContentCache<AnimatorController> {
public:
    explicit AnimatorControllerCache(Engine& engine)
        : ContentCache(engine, "animators", "animator controller", &LoadAnimatorControllerFile) {}
};

// ---- Template parts ---------------------------------------------------------------------------

template <class T>
void AddStateBehaviour(TypeRegistrar& r) {
    static_assert(std::is_base_of_v<StateBehaviour, T>);
    const TypeInfo& info = r.Record<T>();
    StateBehaviourType type;
    type.name = info.name;
    type.info = &info;
    const TypeInfo* infoPtr = &info;
    type.make = [infoPtr](const nlohmann::json& fields) -> std::unique_ptr<StateBehaviour> {
        auto made = std::make_unique<T>();
        ReadStateBehaviourFields(*infoPtr, static_cast<void*>(made.get()), fields);
        return made;
    };
    AddStateBehaviourType(std::move(type));
}

}  // namespace kh
