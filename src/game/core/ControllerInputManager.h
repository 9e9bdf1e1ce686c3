// The player's input component: turns the stick and buttons into a camera-relative move each frame.
#pragma once
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/GroundMechanics.h"
#include "game/core/HubManager.h"

namespace kh {

// Declares the player's input script, which sits in the tick list while enabled and runs
// InputHandler on each tick. OnStart calls Init to find what that handler needs. The public fields
// hold the settings and the latest move, and the private ones hold the input handles.
class ControllerInputManager : public Script, public IUpdateOptimizer {
public:
    // While false, no buttons are read, so a run press made then has no effect.
    bool CanControl = true;
    // Init overwrites this with the component on the same object.
    Ref<GroundMechanics> m_Character;
    Ref<SceneObject> m_Cam;
    Vec3 m_CamForward{0, 0, 0};
    Vec3 m_Move{0, 0, 0};
    bool m_Jump = false;
    // Starts at full speed; when false, the move is halved.
    bool m_Run = true;

    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }
    void OnStart() override { Init(); }

    void AddUpdate() override { JoinTickUpdate(*this); }
    void RemoveUpdate() override { LeaveTickUpdate(*this); }
    void TickUpdate() override { InputHandler(); }
    void Init();
    void InputHandler();

    static void Reflect(TypeBuilder<ControllerInputManager>& t) {
        t.field("CanControl", &ControllerInputManager::CanControl)
            .field("m_Character", &ControllerInputManager::m_Character)
            .field("m_Cam", &ControllerInputManager::m_Cam)
            .field("m_Run", &ControllerInputManager::m_Run)
            .op("Init", &ControllerInputManager::Init)
            .op("InputHandler", &ControllerInputManager::InputHandler);
    }

private:
    // Null until Init has run, which also means that the ids below are not yet set.
    Input* input_ = nullptr;
    InputAxisId horizontal_, vertical_;
    InputButtonId jump_, run_;
};

}  // namespace kh
