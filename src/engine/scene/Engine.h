// The running engine: object table, loaded scenes, lifecycle, the frame, time and shared services.
#pragma once
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

class PrefsStore;
class SceneManager;
class AdsLayer;
class AnalyticsSink;
struct OpInfo;

struct Time {
    float deltaTime = 0;  // scaled
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;  // scaled seconds since start
    double unscaledTime = 0;
    double fixedTime = 0;
    int frameCount = 0;
    int targetFrameRate = -1;  // -1: the platform's default
    bool inFixedStep = false;
};

// Screen settings the game may change.
struct Screen {
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
    int sleepTimeout = kSystemSetting;
};

// Seeded random source; the same seed gives the same run, on every build. The standard distributions
// differ between standard libraries (the web build's is not the native one's), so the draws from the
// generator are mapped here, the way the native library maps them, so a seed's runs stay what they were.
class Random {
public:
    explicit Random(uint32_t seed = 1) : generator_(seed) {}
    void Seed(uint32_t seed) { generator_.seed(seed); }
    // [min, max) for integers; an empty range returns min.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        // Multiply and reject the few low products that would favour some values.
        const uint32_t range = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
        uint64_t product = uint64_t{generator_()} * range;
        uint32_t low = static_cast<uint32_t>(product);
        if (low < range) {
            const uint32_t threshold = (0u - range) % range;
            while (low < threshold) {
                product = uint64_t{generator_()} * range;
                low = static_cast<uint32_t>(product);
            }
        }
        return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
    }
    // [min, max] for floats.
    float Range(float min, float max) {
        if (max <= min) return min;
        float unit = static_cast<float>(generator_()) / 4294967296.0f;  // one draw in [0, 1)
        if (unit >= 1.0f) unit = std::nextafter(1.0f, 0.0f);
        return min + (max - min) * unit;
    }
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937 generator_;
};

// The frame's phases where engine systems (physics, animation, UI...) plug in.
enum class Phase { Input, PhysicsStep, Animation, Late, EndOfFrame, Count };

class Engine {
public:
    struct Options {
        std::string dataFolder;  // persistent data folder (already resolved)
        std::string contentRoot = "content";
        uint32_t seed = 1;
        bool echoLog = false;
        bool mobile = false;
    };

    explicit Engine(Options options);
    Engine() : Engine(Options{}) {}
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- Objects ----
    // A new, active root object in the active scene (or in no scene while a scene is staged).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Destroyed at the end of the frame; children and components go with it.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);
    // Clones a template (usually inactive) under `parent`; the clone is active when asked.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent, bool setActive = true);
    void KeepAcrossLoads(SceneObject* object);
    ObjectTable& objects() { return objects_; }
    EngineObject* Resolve(ObjectId id) const { return objects_.Resolve(id); }

    // ---- Look-ups in the loaded scenes (active objects unless asked) ----
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // "Root/Child/Leaf" from the roots of the loaded scenes; inactive objects included.
    SceneObject* FindByPath(std::string_view path) const;

    // ---- Scenes ----
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* activeScene() const { return activeScene_; }
    Scene* CreateScene(std::string name);
    // Staged objects belong to no scene and run no hooks until their roots are activated;
    // a scene that fails to load is discarded without a trace.
    SceneObject* CreateStagedObject(std::string name, SceneObject* parent);
    void DiscardStaged(const std::vector<SceneObject*>& roots);
    // Adds fully built, inactive-staged roots to `scene` and runs their creation/enable hooks.
    void ActivateStagedRoots(Scene& scene, const std::vector<SceneObject*>& roots);
    void UnloadScene(Scene& scene);
    void UnloadAllScenesExceptKept();
    SceneManager& sceneManager() { return *sceneManager_; }

    // ---- The frame ----
    // Runs one frame of `unscaledDt` seconds (the headless driver passes exactly 1/60).
    void Frame(float unscaledDt);
    using SystemFn = std::function<void(Engine&)>;
    void AddSystem(Phase phase, SystemFn fn);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Screen& screen() { return screen_; }
    bool quitRequested() const { return quit_; }
    void Quit() { quit_ = true; }

    // ---- Routines and delayed calls ----
    RoutineScheduler& routines() { return routines_; }
    void InvokeLater(Component* target, const OpInfo* op, float delay);
    void CancelInvokes(Component* target);
    bool HasInvokes(const Component* target) const;

    // ---- Services ----
    Log& log() { return log_; }
    Random& random() { return random_; }
    // For looks only (particles, camera noise): a stream of its own, so a seeded day draws the same
    // questions and pictures however many sparkles it shows, and whether or not it is drawn.
    Random& effectsRandom() { return effectsRandom_; }
    PrefsStore& prefs() { return *prefs_; }
    const std::string& persistentDataPath() const { return options_.dataFolder; }
    const std::string& contentRoot() const { return options_.contentRoot; }
    bool mobile() const { return options_.mobile; }
    AdsLayer& ads() { return *ads_; }
    void SetAds(std::unique_ptr<AdsLayer> ads);
    AnalyticsSink* analytics() { return analytics_.get(); }
    void SetAnalytics(std::unique_ptr<AnalyticsSink> sink);

    // Class-wide state of the game's scripts (singleton slots, pools), one set per engine.
    template <class T>
    T& Statics();
    // An engine subsystem (physics world, input...), made on first use as T(Engine&) and kept
    // until the engine goes, after every object. Look it up once and keep the reference.
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;

    // Called by objects when their active flag or parent changes.
    void RefreshActivation(SceneObject& object);
    void OnComponentEnabledChanged(Component& c);
    void AttachComponent(SceneObject& owner, std::unique_ptr<Component> c);

private:
    void Register(EngineObject& o);
    SceneObject* NewObject(std::string name, SceneObject* parent);
    void ActivateTree(SceneObject& o);
    // Whether `o` or one of its descendants is being switched on or off right now.
    bool IsBeingSwitched(const SceneObject& o) const;
    void DeactivateTree(SceneObject& o);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RunPendingStarts();
    void FlushDestroyQueue();
    void DestroyNow(SceneObject* object);
    void DestroyComponentNow(Component* c);
    void ReleaseTree(SceneObject* o);
    void DetachFromParentOrScene(SceneObject* o);
    void RunDelayedCalls();
    template <class Fn>
    void ForEachObject(Fn&& fn, bool includeInactive) const;
    SceneObject* CloneTree(const SceneObject& src, SceneObject* parent, std::unordered_map<uint64_t, ObjectId>& map,
                           std::vector<Component*>& comps);

    Options options_;
    Log log_;
    ObjectTable objects_;
    RoutineScheduler routines_;
    Time time_;
    Screen screen_;
    Random random_;
    Random effectsRandom_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<SceneManager> sceneManager_;
    std::unique_ptr<AdsLayer> ads_;
    std::unique_ptr<AnalyticsSink> analytics_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* keptScene_ = nullptr;
    int nextSceneHandle_ = 1;
    std::vector<SceneObject*> unattached_;  // objects made while no scene exists
    std::vector<Component*> pendingStart_;
    // While UnloadScene runs: the scene, and the object (never alive) that keeps each released
    // root's slot in its list so the list is compacted once at the end, not once per root.
    Scene* unloading_ = nullptr;
    SceneObject* releasedRoot_ = nullptr;
    size_t releasedPrefix_ = 0;                  // roots[0, releasedPrefix_) are all releasedRoot_
    std::vector<const SceneObject*> switching_;  // objects whose activation hooks are running
    std::vector<Ref<SceneObject>> destroyObjects_;
    // DestroyNow's working lists, kept so destroying allocates nothing once they have grown; a
    // destroy started from an OnDestroy hook finds them taken and uses lists of its own.
    std::vector<Component*> destroyingComponents_;
    std::vector<SceneObject*> destroyingStack_;
    std::vector<Ref<Component>> destroyComponents_;
    // Scripts with a given hook, in enable order. A hook runs for the scripts listed when its
    // round began; one enabled during the round waits for the next.
    ComponentList<Component, &Component::frameSlot_, ListOrder::Kept> frameList_;
    ComponentList<Component, &Component::physicsSlot_, ListOrder::Kept> physicsList_;
    ComponentList<Component, &Component::lateSlot_, ListOrder::Kept> lateList_;
    struct DelayedCall {
        Ref<Component> target;
        const OpInfo* op;
        double remaining;
        int addedFrame;  // counts down from the frame after the one that asked
    };
    std::vector<DelayedCall> delayed_;
    // A deque keeps the running system in place when another is added during its phase.
    std::deque<SystemFn> systems_[static_cast<int>(Phase::Count)];
    std::unordered_map<std::type_index, std::shared_ptr<void>> statics_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;  // released last made, first
    double fixedAccumulator_ = 0;
    bool quit_ = false;
    bool inFrame_ = false;
};

template <class Fn>
void Engine::ForEachObject(Fn&& fn, bool includeInactive) const {
    std::vector<const SceneObject*> stack;
    for (const auto& scene : scenes_)
        for (auto it = scene->roots.rbegin(); it != scene->roots.rend(); ++it) stack.push_back(*it);
    // Depth first, in scene and child order.
    while (!stack.empty()) {
        const SceneObject* object = stack.back();
        stack.pop_back();
        if (!object->alive()) continue;
        if (!includeInactive && !object->activeInHierarchy()) continue;
        if (fn(*object)) return;
        const auto& children = object->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(
        [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found != nullptr;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject(
        [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return false;
        },
        includeInactive);
    return out;
}

template <class T>
T& Engine::Statics() {
    auto it = statics_.find(typeid(T));
    if (it == statics_.end()) it = statics_.emplace(typeid(T), std::make_shared<T>()).first;
    return *static_cast<T*>(it->second.get());
}

template <class T>
T& Engine::Service() {
    auto it = services_.find(typeid(T));
    if (it == services_.end()) {
        auto made = std::make_shared<T>(*this);
        serviceOrder_.push_back(made);
        it = services_.emplace(typeid(T), made).first;
    }
    return *static_cast<T*>(it->second.get());
}

template <class T>
T* Engine::FindService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
}

// Class-wide singleton slot of a script type, held per engine.
template <class T>
struct SingletonSlot {
    Ref<T> _Instance;
};

// Find-on-demand: the slot, or else the first live T in the loaded scenes (stored in the slot).
template <class T>
T* FindOnDemand(Engine& engine) {
    Ref<T>& slot = engine.Statics<SingletonSlot<T>>()._Instance;
    if (T* t = slot.get(); t && t->alive()) return t;
    slot = Ref<T>(engine.FindObjectOfType<T>());
    return slot.get();
}

// Set-on-creation: stores `self` when the slot is empty or its object is gone.
template <class T>
void SetOnCreation(Engine& engine, T* self) {
    Ref<T>& slot = engine.Statics<SingletonSlot<T>>()._Instance;
    if (T* t = slot.get(); !t || !t->alive()) slot = Ref<T>(self);
}

}  // namespace kh
