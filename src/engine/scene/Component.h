// Components and scripts: what is attached to a scene object, and the lifecycle hooks the engine calls.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Handle.h"
#include "engine/reflect/Hooks.h"
#include "engine/scene/Routine.h"

namespace kh {

class SceneObject;
class Transform;
class Collider;
struct TypeInfo;
class Log;

class Component : public EngineObject {
public:
    Component() = default;
    Component(const Component& other) : EngineObject(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    const TypeInfo* type() const { return type_; }
    std::string_view TypeName() const;
    const TypeInfo* reflectedType() const override { return type_; }
    Log& log() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks, called by the engine.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateFrame() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAnimatorMove() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    // Lifecycle state kept by the engine.
    bool created_ = false;
    bool hooksEnabled_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool startQueued_ = false;
    uint32_t startSlot_ = 0;  // its place in the engine's start queue while startQueued_
    int32_t frameSlot_ = -1, physicsSlot_ = -1, lateSlot_ = -1;
};

// A game script: a component with timed routines and delayed calls.
class Script : public Component {
public:
    Script() = default;
    Script(const Script& other) : Component(other) {}
    ~Script() override;

    // Runs the routine at once up to its first wait; returns a handle to stop it. Refused (empty
    // handle and an error line) while the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    int RunningRoutines() const { return routineCount_; }

    // Calls the registered operation `op` (no argument) after `delay` seconds of scaled time.
    void Invoke(std::string_view op, float delay);
    void CancelInvoke();
    bool IsInvoking() const;

private:
    friend class RoutineScheduler;
    int routineCount_ = 0;
};

}  // namespace kh
