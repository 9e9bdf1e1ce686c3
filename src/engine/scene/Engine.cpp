// Object lifecycle, activation, destruction, cloning and the frame loop.
#include "engine/scene/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "engine/base/PrefsStore.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Ads.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

namespace {
// Owns the scene objects and takes them through their life: create or clone, switch on, run each
// frame, switch off, destroy. An object is active only when it and its ancestors are switched on
// and its root is in a scene; RefreshActivation compares that with the current state and starts
// the hooks. Enabling a component puts it on the lists and the start queue that Frame walks. Hooks
// may call back into the engine, so flags are set before a hook runs and tested again after it.
// Destroy only queues; Frame empties the queue near its end.
uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Marks an object as being switched on or off while its hooks run.
struct SwitchScope {
    std::vector<const SceneObject*>& path;
    SwitchScope(std::vector<const SceneObject*>& switching, const SceneObject& object) : path(switching) {
        path.push_back(&object);
    }
    // Runs on the early returns of the activation walks as well, so the path holds just the
    // switches still under way. Scopes nest, so the last entry is this scope's own.
    ~SwitchScope() { path.pop_back(); }
};
}  // namespace

// ---- Construction ----------------------------------------------------------------------------

Engine::Engine(Options options)
    : options_(std::move(options)),
      routines_(log_),
      random_(options_.seed),
      effectsRandom_(options_.seed ^ 0x9e3779b9u) {
    UseSceneTypes();
    log_.SetEcho(options_.echoLog);
    prefs_ = std::make_unique<PrefsStore>();
    // Without a data folder the name is ":memory:", which SQLite takes as a database held in
    // memory, so preferences last only as long as the engine.
    prefs_->Open(options_.dataFolder.empty() ? std::string(":memory:") : options_.dataFolder + "/prefs.sqlite", &log_);
    sceneManager_ = std::make_unique<SceneManager>(*this);
    ads_ = std::make_unique<LoggingAdsLayer>(log_);
}

Engine::~Engine() {
    // Tear down without running game hooks: the game is over.
    sceneManager_.reset();  // first: it releases the objects of loads still under way
    for (auto& scene : scenes_)
        for (SceneObject* root : scene->roots) ReleaseTree(root);
    // Staged roots are in no scene's list, so the loop above did not reach them.
    for (SceneObject* object : unattached_) ReleaseTree(object);
    scenes_.clear();
    statics_.clear();
    services_.clear();
    while (!serviceOrder_.empty()) serviceOrder_.pop_back();
}

// Null is ignored, so the layer set up by the constructor stays. SetAnalytics does accept null,
// which removes the sink.
void Engine::SetAds(std::unique_ptr<AdsLayer> ads) {
    if (ads) ads_ = std::move(ads);
}
void Engine::SetAnalytics(std::unique_ptr<AnalyticsSink> sink) { analytics_ = std::move(sink); }

void Engine::AddSystem(Phase phase, SystemFn fn) { systems_[static_cast<int>(phase)].push_back(std::move(fn)); }

// ---- Objects ---------------------------------------------------------------------------------

void Engine::Register(EngineObject& object) {
    // The id given here is the one that ReleaseTree and DestroyComponentNow later erase and that
    // CloneTree uses as a map key, so registering comes before any of that.
    object.engine_ = this;
    object.table_ = &objects_;
    object.id_ = objects_.Insert(&object);
}

Scene* Engine::CreateScene(std::string name) {
    auto scene = std::make_unique<Scene>();
    scene->name = std::move(name);
    scene->handle = nextSceneHandle_++;
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    // The first scene becomes the active one; later scenes leave the choice alone.
    if (!activeScene_) activeScene_ = raw;
    return raw;
}

// Without a parent the result has no scene and is in no list yet. The caller must add it to a
// scene's roots or to the staged list, or nothing would free it.
SceneObject* Engine::NewObject(std::string name, SceneObject* parent) {
    auto* object = new SceneObject();
    object->name = std::move(name);
    Register(*object);
    if (parent) {
        object->parent_ = parent;
        object->scene_ = parent->scene_;
        parent->children_.push_back(object);
    }
    return object;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* object = NewObject(std::move(name), parent);
    if (!parent) {
        if (!activeScene_) CreateScene("Scene");
        object->scene_ = activeScene_;
        activeScene_->roots.push_back(object);
    }
    // There are no components yet, so no hook runs; this settles the active flag that
    // AttachComponent reads.
    RefreshActivation(*object);
    return object;
}

SceneObject* Engine::CreateStagedObject(std::string name, SceneObject* parent) {
    SceneObject* object = NewObject(std::move(name), parent);
    // Only roots are listed, as a child is reached through its parent. RefreshActivation is not
    // called, so the new object stays inactive and components attached to it get no hooks yet.
    if (!parent) unattached_.push_back(object);
    return object;
}

namespace {
// Takes a load's roots off the staged list in one pass, however many it made.
void Unstage(std::vector<SceneObject*>& staged, const std::vector<SceneObject*>& roots) {
    // Usually the load staged them last and in order: no set of thousands of roots to build.
    if (staged.size() >= roots.size() && std::equal(roots.begin(), roots.end(), staged.end() - roots.size())) {
        // With staged [X, A, B] and roots [A, B] the tail matches, and cutting two entries leaves
        // [X].
        staged.resize(staged.size() - roots.size());
        return;
    }
    const std::unordered_set<const SceneObject*> leaving(roots.begin(), roots.end());
    std::erase_if(staged, [&](const SceneObject* o) { return leaving.contains(o); });
}
}  // namespace

// Staged trees have not been switched on, so they go straight to ReleaseTree, which calls no
// hooks.
void Engine::DiscardStaged(const std::vector<SceneObject*>& roots) {
    Unstage(unattached_, roots);
    for (SceneObject* root : roots) ReleaseTree(root);
}

void Engine::AttachComponent(SceneObject& owner, std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Register(*raw);
    raw->object_ = &owner;
    if (!raw->type_) raw->type_ = Registry().Find(typeid(*raw));
    owner.components_.push_back(std::move(component));
    if (owner.activeInHierarchy_) {
        SwitchScope scope(switching_, owner);
        // Set before the call, so a hook that switches the object off and on again does not get a
        // second OnCreate from ActivateTree.
        raw->created_ = true;
        raw->OnCreate();
        // OnCreate may have switched the object off, disabled or destroyed the component, or
        // already caused it to be enabled, so all of this is tested again before OnEnable.
        if (owner.activeInHierarchy_ && raw->enabled_ && !raw->hooksEnabled_ && raw->alive()) EnableComponent(*raw);
    }
}

void Engine::RefreshActivation(SceneObject& object) {
    // A root counts as having an active parent once it is in a scene. A staged root has no scene,
    // so it stays off whatever its activeSelf_ says.
    const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : (object.scene_ != nullptr);
    const bool want = object.activeSelf_ && parentActive && object.alive();
    if (want == object.activeInHierarchy_) return;
    if (want) ActivateTree(object);
    else DeactivateTree(object);
}

bool Engine::IsBeingSwitched(const SceneObject& object) const {
    // Ancestors count too, since freeing one frees the switched object with it. While a hook of
    // Door under House runs, the answer is true for both Door and House.
    for (const SceneObject* switched : switching_)
        for (const SceneObject* ancestor = switched; ancestor; ancestor = ancestor->parent_)
            if (ancestor == &object) return true;
    return false;
}

void Engine::ActivateTree(SceneObject& object) {
    SwitchScope scope(switching_, object);
    object.activeInHierarchy_ = true;
    // Walked by index because a hook may attach components and make the vector move.
    // AttachComponent switches those on at once; when the loop reaches them, created_ and
    // hooksEnabled_ prevent a second round.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* component = object.components_[i].get();
        if (!component->alive()) continue;
        if (!component->created_) {
            component->created_ = true;
            component->OnCreate();
            if (!object.activeInHierarchy_) return;  // the hook switched its own object off
        }
        if (component->enabled_ && !component->hooksEnabled_ && component->alive()) {
            EnableComponent(*component);
            if (!object.activeInHierarchy_) return;
        }
    }
    // Children come after the components of their parent. One with activeSelf_ off stays off with
    // everything below it, and one that a hook has already switched on is passed over.
    for (size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject* child = object.children_[i];
        if (child->activeSelf_ && !child->activeInHierarchy_ && child->alive()) ActivateTree(*child);
        if (!object.activeInHierarchy_) return;
    }
}

void Engine::DeactivateTree(SceneObject& object) {
    SwitchScope scope(switching_, object);
    // Cleared before the hooks run. If it is true again inside the loops, a hook has switched the
    // object back on, and that nested ActivateTree has already enabled what belongs on, so going
    // on would undo it.
    object.activeInHierarchy_ = false;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* component = object.components_[i].get();
        if (component->hooksEnabled_) DisableComponent(*component);
        // Outside the test above, so a script that was already disabled has its routines stopped
        // too. DisableComponent alone does not stop them.
        if (auto* script = dynamic_cast<Script*>(component)) routines_.StopAll(script);
        if (object.activeInHierarchy_) return;  // switched back on by a hook
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject* child = object.children_[i];
        if (child->activeInHierarchy_) DeactivateTree(*child);
        if (object.activeInHierarchy_) return;
    }
}

void Engine::EnableComponent(Component& c) {
    c.hooksEnabled_ = true;
    // The mask keeps a component off the lists whose hook its type does not use; without a type it
    // goes on all three.
    const uint32_t hooks = c.type_ ? c.type_->hooks : kHookAll;
    if (hooks & kHookFrame) frameList_.Add(c);
    if (hooks & kHookPhysicsStep) physicsList_.Add(c);
    if (hooks & kHookLateFrame) lateList_.Add(c);
    // OnStart comes once in a component's life. One still queued from an earlier enable keeps its
    // place, and startSlot_ records that place so ReleaseTree can empty it without a search.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        c.startSlot_ = static_cast<uint32_t>(pendingStart_.size());
        pendingStart_.push_back(&c);
    }
    // Called last, when flags, lists and queue are complete, so an OnEnable that disables its own
    // component finds everything there to take back.
    c.OnEnable();
}

void Engine::DisableComponent(Component& c) {
    c.hooksEnabled_ = false;
    // Remove only returns false for a component that is not on the list, so the type's mask need
    // not be asked again.
    frameList_.Remove(c);
    physicsList_.Remove(c);
    lateList_.Remove(c);
    c.OnDisable();
}

void Engine::OnComponentEnabledChanged(Component& c) {
    // In an inactive object the change takes effect later: ActivateTree reads enabled_ when the
    // object is switched on.
    if (!c.object_ || !c.object_->activeInHierarchy_ || !c.alive()) return;
    if (c.enabled_ && !c.hooksEnabled_) EnableComponent(c);
    else if (!c.enabled_ && c.hooksEnabled_) DisableComponent(c);
}

void Engine::RunPendingStarts() {
    // Starts may enable further scripts, which join the end of the queue.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        // Taken off the queue before the tests below. A component that is disabled right now would
        // otherwise keep startQueued_ set, and its next enable would not queue it again.
        pendingStart_[i] = nullptr;
        c->startQueued_ = false;
        if (!c->alive() || c->started_) continue;
        if (!c->hooksEnabled_) continue;  // queued again when next enabled
        c->started_ = true;
        c->OnStart();
    }
    pendingStart_.clear();
}

// ---- Destruction -----------------------------------------------------------------------------

void Engine::Destroy(SceneObject* object) {
    // Kept as a Ref because the object may be freed some other way before the queue is worked off.
    // It may also be queued twice; the second entry is then skipped.
    if (object && object->alive()) destroyObjects_.push_back(Ref<SceneObject>(object));
}
void Engine::Destroy(Component* component) {
    if (component && component->alive()) destroyComponents_.push_back(Ref<Component>(component));
}
// A hook of an object being switched on or off cannot have it freed under it: that waits for the
// frame's end.
void Engine::DestroyImmediate(SceneObject* object) {
    if (!object || !object->alive()) return;
    if (IsBeingSwitched(*object)) Destroy(object);
    else DestroyNow(object);
}
void Engine::DestroyImmediate(Component* component) {
    if (!component || !component->alive()) return;
    if (IsBeingSwitched(component->object())) Destroy(component);
    else DestroyComponentNow(component);
}

void Engine::FlushDestroyQueue() {
    // Destroying runs hooks, which may queue more; keep going until the queue is empty.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Moved to a local list because hooks may call Destroy and push onto the member during the
        // loop. What they add is handled in the next round.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : comps)
            if (Component* component = ref.get(); component && component->alive()) DestroyComponentNow(component);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objs)
            if (SceneObject* object = ref.get(); object && object->alive()) DestroyNow(object);
    }
}

namespace {
// Only collects; DestroyNow does the marking. Parents come before children, which is the order
// OnDestroy runs in, and components already being destroyed are left out so they do not get the
// hook twice.
void MarkDestroying(SceneObject& object, std::vector<Component*>& created) {
    for (auto& component : object.components())
        if (component->alive()) created.push_back(component.get());
    for (SceneObject* child : object.children()) MarkDestroying(*child, created);
}
}  // namespace

void Engine::DestroyNow(SceneObject* object) {
    if (object->activeInHierarchy_) {
        object->activeSelf_ = false;  // so no hook can switch it back on while it goes
        DeactivateTree(*object);
    }
    // Borrows the engine's buffer to save an allocation. A hook that destroys another tree
    // meanwhile finds the member empty and fills a vector of its own.
    std::vector<Component*> comps = std::move(destroyingComponents_);
    comps.clear();
    MarkDestroying(*object, comps);
    // Mark the whole tree first so look-ups made from OnDestroy no longer see it.
    std::vector<SceneObject*> stack = std::move(destroyingStack_);
    stack.assign(1, object);
    while (!stack.empty()) {
        SceneObject* node = stack.back();
        stack.pop_back();
        node->destroying_ = true;
        for (SceneObject* child : node->children_) stack.push_back(child);
    }
    for (Component* component : comps) component->destroying_ = true;
    objects_.CountDestroy();
    // Handed back before the hooks, as the stack is done with; comps is still walked below and
    // goes back at the end.
    destroyingStack_ = std::move(stack);
    // A component that never had OnCreate gets no OnDestroy, so a tree that was never active goes
    // without hooks.
    for (Component* component : comps)
        if (component->created_) component->OnDestroy();
    DetachFromParentOrScene(object);
    ReleaseTree(object);
    comps.clear();
    // A nested destruction may have left its own buffer in the member; the larger of the two is
    // kept.
    if (comps.capacity() > destroyingComponents_.capacity()) destroyingComponents_ = std::move(comps);
}

void Engine::DestroyComponentNow(Component* component) {
    if (component->hooksEnabled_) DisableComponent(*component);
    if (auto* script = dynamic_cast<Script*>(component)) routines_.StopAll(script);
    component->destroying_ = true;
    objects_.CountDestroy();
    if (component->created_) component->OnDestroy();
    CancelInvokes(component);
    // Emptied, not erased: RunPendingStarts may be walking the queue by index, and the startSlot_
    // of later entries must stay right.
    for (auto& pending : pendingStart_)
        if (pending == component) pending = nullptr;
    objects_.Erase(component->id_);
    auto& siblings = component->object_->components_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == component) {
            // This drops the owning pointer and frees the component, so it comes last and the
            // pointer must not be used afterwards.
            siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

void Engine::DetachFromParentOrScene(SceneObject* object) {
    if (object->parent_) {
        std::erase(object->parent_->children_, object);
        object->parent_ = nullptr;
        object->transform_.MarkMoved();
    } else if (object->scene_ && object->scene_ == unloading_) {
        // Roots leave an unloading scene front to back, so this one is normally the first left.
        auto& roots = object->scene_->roots;
        // The place is overwritten, not erased, so no later root has to shift. With [A, B, C],
        // releasing A gives [x, B, C] and prefix 1. If a hook then destroys C, the search finds it
        // and gives [x, B, x]; releasing B moves the prefix on to 3.
        size_t i = releasedPrefix_;
        if (i >= roots.size() || roots[i] != object)
            i = static_cast<size_t>(std::find(roots.begin(), roots.end(), object) - roots.begin());
        if (i < roots.size()) roots[i] = releasedRoot_;
        while (releasedPrefix_ < roots.size() && roots[releasedPrefix_] == releasedRoot_) ++releasedPrefix_;
    } else if (object->scene_) {
        std::erase(object->scene_->roots, object);
    } else {
        std::erase(unattached_, object);
    }
    object->scene_ = nullptr;
}

// Frees a tree, children first, without calling hooks. It does not take the root out of the list
// that holds it; callers do that beforehand or are dropping the list itself.
void Engine::ReleaseTree(SceneObject* o) {
    for (SceneObject* ch : o->children_) ReleaseTree(ch);
    o->children_.clear();
    for (auto& c : o->components_) {
        if (c->hooksEnabled_) {
            frameList_.Remove(*c);
            physicsList_.Remove(*c);
            lateList_.Remove(*c);
        }
        if (auto* s = dynamic_cast<Script*>(c.get())) routines_.StopAll(s);
        CancelInvokes(c.get());
        // The recorded place saves a search, and comparing the entry makes sure that no other
        // component's start is wiped.
        if (c->startQueued_ && c->startSlot_ < pendingStart_.size() && pendingStart_[c->startSlot_] == c.get())
            pendingStart_[c->startSlot_] = nullptr;
        objects_.Erase(c->id_);
        c->engine_ = nullptr;
    }
    objects_.Erase(o->id_);
    o->engine_ = nullptr;
    delete o;
}

// ---- Cloning ---------------------------------------------------------------------------------

SceneObject* Engine::CloneTree(const SceneObject& src, SceneObject* parent, std::unordered_map<uint64_t, ObjectId>& map,
                               std::vector<Component*>& comps) {
    // The copy is built without a scene and inactive, and no hook runs, so Instantiate can correct
    // its references first.
    auto* clone = new SceneObject();
    clone->name = src.name;
    clone->tag = src.tag;
    clone->layer = src.layer;
    clone->activeSelf_ = src.activeSelf_;
    clone->transform_.SetLocalPosition(src.transform_.localPosition());
    clone->transform_.SetLocalRotation(src.transform_.localRotation());
    clone->transform_.SetLocalScale(src.transform_.localScale());
    Register(*clone);
    // Key puts the index in the high half and the generation in the low half: index 3, generation
    // 2 gives 0x300000002. Ids that share an index but differ in generation stay apart.
    map[Key(src.id())] = clone->id();
    if (parent) {
        clone->parent_ = parent;
        parent->children_.push_back(clone);
    }
    for (const auto& component : src.components_) {
        if (!component->alive()) continue;
        // A component that cannot be cloned is logged and left out, and the rest of the tree is
        // still copied. As it gets no map entry, references to it go on naming the original.
        if (!component->type_ || !component->type_->clone) {
            log_.Error("Cannot clone component " + std::string(component->TypeName()) + " of '" + src.Path() + "'");
            continue;
        }
        std::unique_ptr<Component> copy = component->type_->clone(*component);
        copy->type_ = component->type_;
        Component* raw = copy.get();
        Register(*raw);
        raw->object_ = clone;
        clone->components_.push_back(std::move(copy));
        map[Key(component->id())] = raw->id();
        comps.push_back(raw);
    }
    for (const SceneObject* child : src.children_)
        if (child->alive()) CloneTree(*child, clone, map, comps);
    return clone;
}

SceneObject* Engine::Instantiate(const SceneObject& original, SceneObject* parent, bool setActive) {
    std::unordered_map<uint64_t, ObjectId> map;
    std::vector<Component*> comps;
    SceneObject* root = CloneTree(original, nullptr, map, comps);
    // References inside the template now point at the matching parts of the clone.
    RemapFn remap = [&](ObjectId id) {
        auto it = map.find(Key(id));
        // An id that is not in the map lies outside the template and is kept, so the clone shares
        // that target with the original.
        return it == map.end() ? id : it->second;
    };
    for (Component* copy : comps)
        copy->type_->ForEachField([&](const FieldInfo& field) {
            if (field.remap) field.remap(static_cast<void*>(static_cast<EngineObject*>(copy)), remap);
        });
    if (setActive) root->activeSelf_ = true;
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
        root->transform_.MarkMoved();
    } else {
        if (!activeScene_) CreateScene("Scene");
        activeScene_->roots.push_back(root);
    }
    Scene* scene = parent ? parent->scene_ : activeScene_;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* node = stack.back();
        stack.pop_back();
        node->scene_ = scene;
        for (SceneObject* child : node->children_) stack.push_back(child);
    }
    // Hooks run only from here on, when references, parent and scene are set throughout the clone.
    RefreshActivation(*root);
    return root;
}

void Engine::KeepAcrossLoads(SceneObject* object) {
    if (!object || !object->alive()) return;
    // The scene is a matter of the whole tree, so passing a child keeps its root and everything
    // else below that root as well.
    SceneObject* root = object;
    while (root->parent_) root = root->parent_;
    if (!keptScene_) {
        auto scene = std::make_unique<Scene>();
        scene->name = "KeepAcrossLoads";
        scene->handle = nextSceneHandle_++;
        // This flag makes UnloadAllScenesExceptKept pass over the scene and keeps UnloadScene from
        // choosing it as the active one.
        scene->keepsAcrossLoads = true;
        keptScene_ = scene.get();
        scenes_.push_back(std::move(scene));
    }
    if (root->scene_ == keptScene_) return;
    if (root->scene_) std::erase(root->scene_->roots, root);
    keptScene_->roots.push_back(root);
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* node = stack.back();
        stack.pop_back();
        node->scene_ = keptScene_;
        node->keepAcrossLoads_ = true;
        for (SceneObject* child : node->children_) stack.push_back(child);
    }
}

// ---- Scenes ----------------------------------------------------------------------------------

void Engine::ActivateStagedRoots(Scene& scene, const std::vector<SceneObject*>& roots) {
    Unstage(unattached_, roots);
    scene.roots.reserve(scene.roots.size() + roots.size());
    std::vector<SceneObject*> stack;
    // All roots join the scene before the first hook runs, so a hook of the first root already
    // finds the last one there.
    for (SceneObject* root : roots) {
        scene.roots.push_back(root);
        stack.assign(1, root);
        while (!stack.empty()) {
            SceneObject* node = stack.back();
            stack.pop_back();
            node->scene_ = &scene;
            for (SceneObject* child : node->children_) stack.push_back(child);
        }
    }
    // Copy: hooks may destroy or add roots.
    std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
    for (auto& root : refs)
        if (SceneObject* object = root.get()) RefreshActivation(*object);
}

void Engine::UnloadScene(Scene& scene) {
    // Held as Refs because a hook of one root may destroy another, which the loop then skips.
    std::vector<Ref<SceneObject>> roots(scene.roots.begin(), scene.roots.end());
    // Hooks see released roots as not alive, as every walk over the roots skips those.
    SceneObject released;
    // A hook may unload a second scene while this one is going. The outer values are saved here
    // and put back after the loop, so each unload works with its own placeholder and prefix.
    Scene* const outerScene = unloading_;
    SceneObject* const outerReleased = releasedRoot_;
    const size_t outerPrefix = releasedPrefix_;
    unloading_ = &scene;
    releasedRoot_ = &released;
    releasedPrefix_ = 0;
    for (auto& root : roots)
        if (SceneObject* object = root.get(); object && object->alive()) DestroyNow(object);
    // The placeholder is a local object, so its address must not stay in the list.
    std::erase(scene.roots, &released);
    unloading_ = outerScene;
    releasedRoot_ = outerReleased;
    releasedPrefix_ = outerPrefix;
    Scene* raw = &scene;
    std::erase_if(scenes_, [raw](const std::unique_ptr<Scene>& owned) { return owned.get() == raw; });
    if (activeScene_ == raw) {
        // The loop does not stop at a match, so the last remaining scene in the list becomes
        // active, or none if only the kept one is left.
        activeScene_ = nullptr;
        for (auto& owned : scenes_)
            if (!owned->keepsAcrossLoads) activeScene_ = owned.get();
    }
}

void Engine::UnloadAllScenesExceptKept() {
    // Collected first, because UnloadScene erases from scenes_.
    std::vector<Scene*> toUnload;
    for (auto& scene : scenes_)
        if (!scene->keepsAcrossLoads) toUnload.push_back(scene.get());
    for (Scene* scene : toUnload) UnloadScene(*scene);
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEachObject(
        [&](const SceneObject& o) {
            if (o.tag == tag) found = const_cast<SceneObject*>(&o);
            return found != nullptr;
        },
        false);
    return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachObject(
        [&](const SceneObject& o) {
            if (o.tag == tag) out.push_back(const_cast<SceneObject*>(&o));
            return false;
        },
        false);
    return out;
}

SceneObject* Engine::FindByPath(std::string_view path) const {
    // Cuts the first part off rest: "House/Door/Lock" gives "House" and leaves "Door/Lock". A part
    // with no slash after it leaves rest empty, which ends the walk below.
    auto next = [&](std::string_view& rest) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        return part;
    };
    std::string_view rest = path;
    std::string_view first = next(rest);
    for (const auto& scene : scenes_)
        for (SceneObject* root : scene->roots) {
            if (!root->alive() || root->name != first) continue;
            SceneObject* node = root;
            std::string_view walk = rest;
            while (node && !walk.empty()) node = node->FindChild(next(walk));
            // Several roots may share the first name, so when the rest of the path is not found
            // under one, the search goes on with the next.
            if (node) return node;
        }
    return nullptr;
}

// ---- Delayed calls ---------------------------------------------------------------------------

void Engine::InvokeLater(Component* target, const OpInfo* op, float delay) {
    if (!target || !op) return;
    // A call queued during frame 10 is stamped 10, and RunDelayedCalls passes over it until frame
    // 11, so the step already under way is not taken off its delay. Queued between frames, while
    // the count is 10, it is stamped 9 and counts down in the very next frame.
    delayed_.push_back({Ref<Component>(target), op, delay, inFrame_ ? time_.frameCount : time_.frameCount - 1});
}

void Engine::CancelInvokes(Component* target) {
    // Only empties the entry. RunDelayedCalls may be walking the list by index at this moment, and
    // it erases emptied entries when it is done.
    for (auto& call : delayed_)
        if (call.target.get() == target) call.op = nullptr;
}

bool Engine::HasInvokes(const Component* target) const {
    for (auto& call : delayed_)
        if (call.op && call.target.get() == target) return true;
    return false;
}

void Engine::RunDelayedCalls() {
    // Operations run below may queue further calls. Those lie past this count, and entries are
    // looked up by index each time because the vector may move.
    const size_t count = delayed_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!delayed_[i].op || delayed_[i].addedFrame == time_.frameCount) continue;
        delayed_[i].remaining -= time_.deltaTime;
        // The tolerance absorbs rounding: a delay counted down in small float steps may end a hair
        // above zero and would otherwise wait one more frame.
        if (delayed_[i].remaining > 1e-6) continue;
        const OpInfo* op = delayed_[i].op;
        Component* target = delayed_[i].target.get();
        // Emptied before the call, so HasInvokes no longer counts it and the operation can queue
        // itself anew.
        delayed_[i].op = nullptr;
        if (target && target->alive()) op->invoke(target, ArgValue{});
    }
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.op == nullptr; });
}

// ---- The frame -------------------------------------------------------------------------------

void Engine::Frame(float unscaledDt) {
    inFrame_ = true;
    routines_.BeginFrame();
    auto runSystems = [this](Phase phase) {
        auto& list = systems_[static_cast<int>(phase)];
        const size_t count = list.size();  // one added now runs from the next frame
        for (size_t i = 0; i < count; ++i) list[i](*this);
    };
    const float unscaledStep = std::max(0.0f, unscaledDt);
    // The cap comes before the scale: with a maximum of 0.1 and a time scale of 2, a frame of 0.5
    // gives 0.2. Unscaled time is not capped, and negative input counts as zero.
    const float scaledStep = std::min(unscaledStep, time_.maximumDeltaTime) * std::max(0.0f, time_.timeScale);
    time_.unscaledDeltaTime = unscaledStep;
    time_.deltaTime = scaledStep;
    time_.time += scaledStep;
    time_.unscaledTime += unscaledStep;

    RunPendingStarts();
    runSystems(Phase::Input);

    // Fixed steps catch up with scaled time; a slow frame runs at most a few of them.
    static constexpr int kMaxStepsPerFrame = 8;
    fixedAccumulator_ += scaledStep;
    int steps = 0;
    // With a fixed step of 0.02, a frame of 0.05 on an empty accumulator runs two steps and
    // carries 0.01 over. The small tolerance keeps rounding from delaying a step that is due, and
    // a fixed step of zero or less runs none.
    while (fixedAccumulator_ + 1e-6 >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0 && steps < kMaxStepsPerFrame) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.inFixedStep = true;
        // Hooks read the fixed step as deltaTime during the step. The frame's own value is put
        // back before the starts that follow.
        time_.deltaTime = time_.fixedDeltaTime;
        physicsList_.ForEachPresentAtStart([](Component& c) {
            if (c.started_) c.OnPhysicsStep();
        });
        runSystems(Phase::PhysicsStep);
        time_.inFixedStep = false;
        time_.deltaTime = scaledStep;
        time_.fixedTime += time_.fixedDeltaTime;
        RunPendingStarts();
    }
    // At the limit the backlog is dropped, so one slow frame does not burden the next ones;
    // fixedTime then falls behind scaled time.
    if (steps == kMaxStepsPerFrame) fixedAccumulator_ = 0;

    // Catches components enabled by the Input systems when no fixed step ran.
    RunPendingStarts();
    // A component enabled after the last RunPendingStarts is listed but not started; it is passed
    // over, so OnStart comes before the first OnFrame.
    frameList_.ForEachPresentAtStart([](Component& c) {
        if (c.started_) c.OnFrame();
    });
    RunDelayedCalls();
    routines_.Step(scaledStep, unscaledStep);
    runSystems(Phase::Animation);
    // Comes after delayed calls, routines and the Animation systems, so late hooks see what those
    // have changed in this frame.
    lateList_.ForEachPresentAtStart([](Component& c) {
        if (c.started_) c.OnLateFrame();
    });
    runSystems(Phase::Late);
    FlushDestroyQueue();
    sceneManager_->EndOfFrame();
    FlushDestroyQueue();  // objects that removed themselves while a scene loaded never see a frame
    runSystems(Phase::EndOfFrame);
    ++time_.frameCount;
    inFrame_ = false;
}

}  // namespace kh
