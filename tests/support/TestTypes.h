// Script types the engine tests place on objects and in scene files, and small shared helpers.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeModules.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"
#include "support/ScratchDir.h"

namespace kh::test {

// Every hook a Recorder sees, as "ObjectName.Hook", in call order. Cleared by each fixture.
std::vector<std::string>& Journal();
// The journal without frame-by-frame hooks (OnFrame, OnPhysicsStep, OnLateFrame).
std::vector<std::string> LifecycleJournal();
// Position of the first entry equal to `entry`, or -1.
int JournalIndex(const std::string& entry);

// Records each hook in the journal, then runs the matching action if one is set.
class Recorder : public Script {
public:
    static constexpr std::string_view kContentName = "TestRecorder";
    using Action = std::function<void(Recorder&)>;
    Action onCreate, onEnable, onStart, onFrame, onPhysicsStep, onLateFrame, onDisable, onDestroy;

    void OnCreate() override { Note("OnCreate", onCreate); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void OnStart() override { Note("OnStart", onStart); }
    void OnFrame() override { Note("OnFrame", onFrame); }
    void OnPhysicsStep() override { Note("OnPhysicsStep", onPhysicsStep); }
    void OnLateFrame() override { Note("OnLateFrame", onLateFrame); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

    // Scene data can make a Recorder tell its hooks apart from another on the same object.
    std::string label;
    void Ping() { Journal().push_back(Name() + ".Ping"); }

    static void Reflect(TypeBuilder<Recorder>& t);

private:
    std::string Name() const { return label.empty() ? object().name : label; }
    void Note(const char* hook, const Action& action) {
        Journal().push_back(Name() + "." + hook);
        if (!action) return;
        Action run = action;  // an action may clear or replace itself
        run(*this);
    }
};

// A script with one field of each kind scene data can set, and operations of each argument kind.
class Probe : public Script {
public:
    static constexpr std::string_view kContentName = "TestProbe";
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string title;
    Vec3 offset{0, 0, 0};
    std::vector<int> numbers;
    Ref<SceneObject> target;
    Ref<Probe> peer;
    EventList onFire;

    // What the operations were called with.
    int pings = 0;
    int added = 0;
    float scaled = 0;
    bool flagged = false;
    std::string said;
    Ref<SceneObject> taken;
    Ref<Probe> takenProbe;

    void Ping() { ++pings; }
    void Add(int n) { added += n; }
    void Scale(float f) { scaled = f; }
    void SetFlag(bool b) { flagged = b; }
    void Say(const std::string& s) { said = s; }
    void Take(SceneObject* o) { taken = Ref<SceneObject>(o); }
    void TakeProbe(Probe* p) { takenProbe = Ref<Probe>(p); }
    void Fire() { onFire.Invoke(); }

    static void Reflect(TypeBuilder<Probe>& t);
};

// Stores itself as the engine's instance when created, as the game's singletons do.
class Solo : public Script {
public:
    static constexpr std::string_view kContentName = "TestSolo";
    void OnCreate() override { SetOnCreation(engine(), this); }
};

// The engine's types and the test types above.
struct TestTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r);
};

// Installs TestTypes in the process-wide registry; every fixture calls it first.
void UseTestTypes();

// Base of the engine fixtures: types registered and the journal empty before the engine is made.
struct TestTypesFirst {
    TestTypesFirst() {
        UseTestTypes();
        Journal().clear();
    }
};

// A temporary content root with a scenes folder; removed with the object.
class TempContent : public ScratchDir {
public:
    TempContent();

    const std::string& root() const { return path(); }
    // Engine options that load scenes from here.
    Engine::Options options() const {
        Engine::Options o;
        o.contentRoot = root();
        return o;
    }
    // Writes scenes/<name>.json and returns its path.
    std::string WriteScene(const std::string& name, const std::string& json) const;
};

}  // namespace kh::test
