// The player's stick, run toggle and jump latch.
#include "game/core/ControllerInputManager.h"

#include "game/core/GroundMechanics.h"
#include "engine/input/Input.h"
#include "game/world/CameraManager.h"

namespace kh {

void ControllerInputManager::Init() {
    // A camera set in scene data stays; otherwise the camera rig's real camera (the brain's object),
    // and in scenes without a rig the main camera.
    if (!m_Cam) {
        const CameraManager* cm = CameraManager::Instance(engine());
        const CameraBrain* brain = cm ? cm->CameraBrain.get() : nullptr;
        m_Cam = Ref<SceneObject>(brain ? &brain->object() : engine().FindWithTag("MainCamera"));
    }
    m_Character = Ref<GroundMechanics>(object().GetComponent<GroundMechanics>());
    Input& in = engine().Service<Input>();
    input_ = &in;
    horizontal_ = in.AxisId("Horizontal");
    vertical_ = in.AxisId("Vertical");
    jump_ = in.ButtonId("Jump");
    run_ = in.ButtonId("Run");
}

void ControllerInputManager::InputHandler() {
    GroundMechanics* character = m_Character.get();
    if (!character) return;
    if (!CanControl) {
        character->Move(Vec3(0), false, true);
        return;
    }
    if (!input_) Init();
    const float h = input_->GetAxis(horizontal_);
    const float v = input_->GetAxis(vertical_);
    if (!m_Jump) m_Jump = input_->GetButtonDown(jump_);
    if (SceneObject* cam = m_Cam.get()) {
        Vec3 f = cam->transform().forward();
        f.y = 0;
        const float len = glm::length(f);
        m_CamForward = len > 1e-6f ? f / len : Vec3(0);
        m_Move = v * m_CamForward + h * cam->transform().right();
    } else {
        m_Move = v * kForward + h * kRight;
    }
    if (input_->GetButtonDown(run_)) m_Run = !m_Run;
    m_Move *= m_Run ? 1.0f : 0.5f;
    character->Move(m_Move, m_Jump, false);
    m_Jump = false;
}

}  // namespace kh
