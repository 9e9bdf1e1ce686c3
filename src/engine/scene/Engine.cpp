// Object lifecycle, activation, destruction, cloning and the frame loop.
#include "engine/scene/Engine.h"

#include <algorithm>

#include "engine/scene/Ads.h"
#include "engine/base/PrefsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/SceneTypes.h"

namespace kh {

namespace {
uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Marks an object as being switched on or off while its hooks run.
struct SwitchScope {
    std::vector<const SceneObject*>& path;
    SwitchScope(std::vector<const SceneObject*>& p, const SceneObject& o) : path(p) { path.push_back(&o); }
    ~SwitchScope() { path.pop_back(); }
};
}  // namespace

// ---- Construction ----------------------------------------------------------------------------

Engine::Engine(Options options) : options_(std::move(options)), routines_(log_), random_(options_.seed) {
    UseSceneTypes();
    log_.SetEcho(options_.echoLog);
    prefs_ = std::make_unique<PrefsStore>();
    prefs_->Open(options_.dataFolder.empty() ? std::string(":memory:") : options_.dataFolder + "/prefs.sqlite", &log_);
    sceneManager_ = std::make_unique<SceneManager>(*this);
    ads_ = std::make_unique<LoggingAdsLayer>(log_);
    Registry();  // make sure the type list is filled before anything loads
}

Engine::~Engine() {
    // Tear down without running game hooks: the game is over.
    sceneManager_.reset();  // first: it releases the objects of loads still under way
    for (auto& s : scenes_)
        for (SceneObject* r : s->roots) ReleaseTree(r);
    for (SceneObject* o : unattached_) ReleaseTree(o);
    scenes_.clear();
    statics_.clear();
    services_.clear();
    while (!serviceOrder_.empty()) serviceOrder_.pop_back();
}

void Engine::SetAds(std::unique_ptr<AdsLayer> ads) {
    if (ads) ads_ = std::move(ads);
}
void Engine::SetAnalytics(std::unique_ptr<AnalyticsSink> sink) { analytics_ = std::move(sink); }

void Engine::AddSystem(Phase phase, SystemFn fn) { systems_[static_cast<int>(phase)].push_back(std::move(fn)); }

// ---- Objects ---------------------------------------------------------------------------------

void Engine::Register(EngineObject& o) {
    o.engine_ = this;
    o.table_ = &objects_;
    o.id_ = objects_.Insert(&o);
}

Scene* Engine::CreateScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name = std::move(name);
    s->handle = nextSceneHandle_++;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    if (!activeScene_) activeScene_ = raw;
    return raw;
}

SceneObject* Engine::NewObject(std::string name, SceneObject* parent) {
    auto* o = new SceneObject();
    o->name = std::move(name);
    Register(*o);
    if (parent) {
        o->parent_ = parent;
        o->scene_ = parent->scene_;
        parent->children_.push_back(o);
    }
    return o;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* o = NewObject(std::move(name), parent);
    if (!parent) {
        if (!activeScene_) CreateScene("Scene");
        o->scene_ = activeScene_;
        activeScene_->roots.push_back(o);
    }
    RefreshActivation(*o);
    return o;
}

SceneObject* Engine::CreateStagedObject(std::string name, SceneObject* parent) {
    SceneObject* o = NewObject(std::move(name), parent);
    if (!parent) unattached_.push_back(o);
    return o;
}

void Engine::DiscardStaged(const std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots) {
        std::erase(unattached_, r);
        ReleaseTree(r);
    }
}

void Engine::AttachComponent(SceneObject& owner, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    Register(*raw);
    raw->object_ = &owner;
    if (!raw->type_) raw->type_ = Registry().Find(typeid(*raw));
    owner.components_.push_back(std::move(c));
    if (owner.activeInHierarchy_) {
        SwitchScope scope(switching_, owner);
        raw->created_ = true;
        raw->OnCreate();
        if (owner.activeInHierarchy_ && raw->enabled_ && !raw->hooksEnabled_ && raw->alive()) EnableComponent(*raw);
    }
}

void Engine::RefreshActivation(SceneObject& o) {
    const bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : (o.scene_ != nullptr);
    const bool want = o.activeSelf_ && parentActive && o.alive();
    if (want == o.activeInHierarchy_) return;
    if (want) ActivateTree(o);
    else DeactivateTree(o);
}

bool Engine::IsBeingSwitched(const SceneObject& o) const {
    for (const SceneObject* s : switching_)
        for (const SceneObject* a = s; a; a = a->parent_)
            if (a == &o) return true;
    return false;
}

void Engine::ActivateTree(SceneObject& o) {
    SwitchScope scope(switching_, o);
    o.activeInHierarchy_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (!c->alive()) continue;
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
            if (!o.activeInHierarchy_) return;  // the hook switched its own object off
        }
        if (c->enabled_ && !c->hooksEnabled_ && c->alive()) {
            EnableComponent(*c);
            if (!o.activeInHierarchy_) return;
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        SceneObject* ch = o.children_[i];
        if (ch->activeSelf_ && !ch->activeInHierarchy_ && ch->alive()) ActivateTree(*ch);
        if (!o.activeInHierarchy_) return;
    }
}

void Engine::DeactivateTree(SceneObject& o) {
    SwitchScope scope(switching_, o);
    o.activeInHierarchy_ = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->hooksEnabled_) DisableComponent(*c);
        if (auto* s = dynamic_cast<Script*>(c)) routines_.StopAll(s);
        if (o.activeInHierarchy_) return;  // switched back on by a hook
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        SceneObject* ch = o.children_[i];
        if (ch->activeInHierarchy_) DeactivateTree(*ch);
        if (o.activeInHierarchy_) return;
    }
}

void Engine::EnableComponent(Component& c) {
    c.hooksEnabled_ = true;
    const uint32_t hooks = c.type_ ? c.type_->hooks : kHookAll;
    if (hooks & kHookFrame) frameList_.Add(c);
    if (hooks & kHookPhysicsStep) physicsList_.Add(c);
    if (hooks & kHookLateFrame) lateList_.Add(c);
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
    c.OnEnable();
}

void Engine::DisableComponent(Component& c) {
    c.hooksEnabled_ = false;
    frameList_.Remove(c);
    physicsList_.Remove(c);
    lateList_.Remove(c);
    c.OnDisable();
}

void Engine::OnComponentEnabledChanged(Component& c) {
    if (!c.object_ || !c.object_->activeInHierarchy_ || !c.alive()) return;
    if (c.enabled_ && !c.hooksEnabled_) EnableComponent(c);
    else if (!c.enabled_ && c.hooksEnabled_) DisableComponent(c);
}

void Engine::RunPendingStarts() {
    // Starts may enable further scripts, which join the end of the queue.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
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
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : comps)
            if (Component* c = r.get(); c && c->alive()) DestroyComponentNow(c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objs)
            if (SceneObject* o = r.get(); o && o->alive()) DestroyNow(o);
    }
}

namespace {
void MarkDestroying(SceneObject& o, std::vector<Component*>& created) {
    for (auto& c : o.components())
        if (c->alive()) created.push_back(c.get());
    for (SceneObject* ch : o.children()) MarkDestroying(*ch, created);
}
}  // namespace

void Engine::DestroyNow(SceneObject* o) {
    if (o->activeInHierarchy_) {
        o->activeSelf_ = false;  // so no hook can switch it back on while it goes
        DeactivateTree(*o);
    }
    std::vector<Component*> comps;
    MarkDestroying(*o, comps);
    // Mark the whole tree first so look-ups made from OnDestroy no longer see it.
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->destroying_ = true;
        for (SceneObject* ch : x->children_) stack.push_back(ch);
    }
    for (Component* c : comps) c->destroying_ = true;
    for (Component* c : comps)
        if (c->created_) c->OnDestroy();
    DetachFromParentOrScene(o);
    ReleaseTree(o);
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->hooksEnabled_) DisableComponent(*c);
    if (auto* s = dynamic_cast<Script*>(c)) routines_.StopAll(s);
    c->destroying_ = true;
    if (c->created_) c->OnDestroy();
    CancelInvokes(c);
    for (auto& p : pendingStart_)
        if (p == c) p = nullptr;
    objects_.Erase(c->id_);
    auto& v = c->object_->components_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == c) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

void Engine::DetachFromParentOrScene(SceneObject* o) {
    if (o->parent_) {
        std::erase(o->parent_->children_, o);
        o->parent_ = nullptr;
    } else if (o->scene_) {
        std::erase(o->scene_->roots, o);
    } else {
        std::erase(unattached_, o);
    }
    o->scene_ = nullptr;
}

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
        for (auto& p : pendingStart_)
            if (p == c.get()) p = nullptr;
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
    auto* o = new SceneObject();
    o->name = src.name;
    o->tag = src.tag;
    o->layer = src.layer;
    o->activeSelf_ = src.activeSelf_;
    o->transform_.SetLocalPosition(src.transform_.localPosition());
    o->transform_.SetLocalRotation(src.transform_.localRotation());
    o->transform_.SetLocalScale(src.transform_.localScale());
    Register(*o);
    map[Key(src.id())] = o->id();
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    for (const auto& c : src.components_) {
        if (!c->alive()) continue;
        if (!c->type_ || !c->type_->clone) {
            log_.Error("Cannot clone component " + std::string(c->TypeName()) + " of '" + src.Path() + "'");
            continue;
        }
        std::unique_ptr<Component> copy = c->type_->clone(*c);
        copy->type_ = c->type_;
        Component* raw = copy.get();
        Register(*raw);
        raw->object_ = o;
        o->components_.push_back(std::move(copy));
        map[Key(c->id())] = raw->id();
        comps.push_back(raw);
    }
    for (const SceneObject* ch : src.children_)
        if (ch->alive()) CloneTree(*ch, o, map, comps);
    return o;
}

SceneObject* Engine::Instantiate(const SceneObject& original, SceneObject* parent, bool setActive) {
    std::unordered_map<uint64_t, ObjectId> map;
    std::vector<Component*> comps;
    SceneObject* root = CloneTree(original, nullptr, map, comps);
    // References inside the template now point at the matching parts of the clone.
    RemapFn remap = [&](ObjectId id) {
        auto it = map.find(Key(id));
        return it == map.end() ? id : it->second;
    };
    for (Component* copy : comps)
        copy->type_->ForEachField([&](const FieldInfo& f) {
            if (f.remap) f.remap(static_cast<void*>(static_cast<EngineObject*>(copy)), remap);
        });
    if (setActive) root->activeSelf_ = true;
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
    } else {
        if (!activeScene_) CreateScene("Scene");
        activeScene_->roots.push_back(root);
    }
    Scene* scene = parent ? parent->scene_ : activeScene_;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->scene_ = scene;
        for (SceneObject* ch : x->children_) stack.push_back(ch);
    }
    RefreshActivation(*root);
    return root;
}

void Engine::KeepAcrossLoads(SceneObject* object) {
    if (!object || !object->alive()) return;
    SceneObject* root = object;
    while (root->parent_) root = root->parent_;
    if (!keptScene_) {
        auto s = std::make_unique<Scene>();
        s->name = "KeepAcrossLoads";
        s->handle = nextSceneHandle_++;
        s->keepsAcrossLoads = true;
        keptScene_ = s.get();
        scenes_.push_back(std::move(s));
    }
    if (root->scene_ == keptScene_) return;
    if (root->scene_) std::erase(root->scene_->roots, root);
    keptScene_->roots.push_back(root);
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->scene_ = keptScene_;
        x->keepAcrossLoads_ = true;
        for (SceneObject* ch : x->children_) stack.push_back(ch);
    }
}

// ---- Scenes ----------------------------------------------------------------------------------

void Engine::ActivateStagedRoots(Scene& scene, const std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots) {
        std::erase(unattached_, r);
        scene.roots.push_back(r);
        std::vector<SceneObject*> stack{r};
        while (!stack.empty()) {
            SceneObject* x = stack.back();
            stack.pop_back();
            x->scene_ = &scene;
            for (SceneObject* ch : x->children_) stack.push_back(ch);
        }
    }
    // Copy: hooks may destroy or add roots.
    std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
        if (SceneObject* o = r.get()) RefreshActivation(*o);
}

void Engine::UnloadScene(Scene& scene) {
    std::vector<Ref<SceneObject>> roots(scene.roots.begin(), scene.roots.end());
    for (auto& r : roots)
        if (SceneObject* o = r.get(); o && o->alive()) DestroyNow(o);
    Scene* raw = &scene;
    std::erase_if(scenes_, [raw](const std::unique_ptr<Scene>& s) { return s.get() == raw; });
    if (activeScene_ == raw) {
        activeScene_ = nullptr;
        for (auto& s : scenes_)
            if (!s->keepsAcrossLoads) activeScene_ = s.get();
    }
}

void Engine::UnloadAllScenesExceptKept() {
    std::vector<Scene*> toUnload;
    for (auto& s : scenes_)
        if (!s->keepsAcrossLoads) toUnload.push_back(s.get());
    for (Scene* s : toUnload) UnloadScene(*s);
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
    auto next = [&](std::string_view& rest) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        return part;
    };
    std::string_view rest = path;
    std::string_view first = next(rest);
    for (const auto& s : scenes_)
        for (SceneObject* r : s->roots) {
            if (!r->alive() || r->name != first) continue;
            SceneObject* o = r;
            std::string_view walk = rest;
            while (o && !walk.empty()) o = o->FindChild(next(walk));
            if (o) return o;
        }
    return nullptr;
}

// ---- Delayed calls ---------------------------------------------------------------------------

void Engine::InvokeLater(Component* target, const OpInfo* op, float delay) {
    if (!target || !op) return;
    delayed_.push_back({Ref<Component>(target), op, delay, inFrame_ ? time_.frameCount : time_.frameCount - 1});
}

void Engine::CancelInvokes(Component* target) {
    for (auto& d : delayed_)
        if (d.target.get() == target) d.op = nullptr;
}

bool Engine::HasInvokes(const Component* target) const {
    for (auto& d : delayed_)
        if (d.op && d.target.get() == target) return true;
    return false;
}

void Engine::RunDelayedCalls() {
    const size_t n = delayed_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!delayed_[i].op || delayed_[i].addedFrame == time_.frameCount) continue;
        delayed_[i].remaining -= time_.deltaTime;
        if (delayed_[i].remaining > 1e-6) continue;
        const OpInfo* op = delayed_[i].op;
        Component* target = delayed_[i].target.get();
        delayed_[i].op = nullptr;
        if (target && target->alive()) op->invoke(target, ArgValue{});
    }
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.op == nullptr; });
}

// ---- The frame -------------------------------------------------------------------------------

void Engine::Frame(float unscaledDt) {
    inFrame_ = true;
    routines_.BeginFrame();
    auto runSystems = [this](Phase p) {
        auto& list = systems_[static_cast<int>(p)];
        const size_t n = list.size();  // one added now runs from the next frame
        for (size_t i = 0; i < n; ++i) list[i](*this);
    };
    const float udt = std::max(0.0f, unscaledDt);
    const float sdt = std::min(udt, time_.maximumDeltaTime) * std::max(0.0f, time_.timeScale);
    time_.unscaledDeltaTime = udt;
    time_.deltaTime = sdt;
    time_.time += sdt;
    time_.unscaledTime += udt;

    RunPendingStarts();
    runSystems(Phase::Input);

    // Fixed steps catch up with scaled time; a slow frame runs at most a few of them.
    static constexpr int kMaxStepsPerFrame = 8;
    fixedAccumulator_ += sdt;
    int steps = 0;
    while (fixedAccumulator_ + 1e-6 >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0 && steps < kMaxStepsPerFrame) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        physicsList_.ForEachPresentAtStart([](Component& c) {
            if (c.started_) c.OnPhysicsStep();
        });
        runSystems(Phase::PhysicsStep);
        time_.inFixedStep = false;
        time_.deltaTime = sdt;
        time_.fixedTime += time_.fixedDeltaTime;
        RunPendingStarts();
    }
    if (steps == kMaxStepsPerFrame) fixedAccumulator_ = 0;

    RunPendingStarts();
    frameList_.ForEachPresentAtStart([](Component& c) {
        if (c.started_) c.OnFrame();
    });
    RunDelayedCalls();
    routines_.Step(sdt, udt);
    runSystems(Phase::Animation);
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
