// The player's stick, run toggle and jump latch.
#include "game/core/ControllerInputManager.h"

#include "engine/input/Input.h"
#include "game/core/GroundMechanics.h"
#include "game/world/CameraManager.h"

namespace kh {

// Turns the stick and buttons into one camera-relative move per tick for GroundMechanics. Init
// finds the camera, the character and the input ids, and InputHandler calls it if a character is
// set but the input is not yet bound. Run is a toggle, while a jump press is held in m_Jump until
// it has been passed on.
void ControllerInputManager::Init() {
    // A camera set in scene data stays; otherwise the camera rig's real camera (the brain's object),
    // and in scenes without a rig the main camera.
    if (!m_Cam) {
        const CameraManager* cameras = CameraManager::Instance(engine());
        const CameraBrain* brain = cameras ? cameras->CameraBrain.get() : nullptr;
        m_Cam = Ref<SceneObject>(brain ? &brain->object() : engine().FindWithTag("MainCamera"));
    }
    m_Character = Ref<GroundMechanics>(object().GetComponent<GroundMechanics>());
    Input& input = engine().Service<Input>();
    input_ = &input;
    horizontal_ = input.AxisId("Horizontal");
    vertical_ = input.AxisId("Vertical");
    jump_ = input.ButtonId("Jump");
    run_ = input.ButtonId("Run");
}

void ControllerInputManager::InputHandler() {
    GroundMechanics* character = m_Character.get();
    if (!character) return;
    if (!CanControl) {
        // A zero move is sent rather than none, so the character is still driven on each tick
        // while control is off.
        character->Move(Vec3(0), false, true);
        return;
    }
    if (!input_) Init();
    const float horizontal = input_->GetAxis(horizontal_);
    const float vertical = input_->GetAxis(vertical_);
    if (!m_Jump) m_Jump = input_->GetButtonDown(jump_);
    if (SceneObject* view = m_Cam.get()) {
        Vec3 flatForward = view->transform().forward();
        flatForward.y = 0;
        const float length = glm::length(flatForward);
        // Normalising keeps the camera's tilt from slowing the player: pitched 60 degrees down,
        // the flat part is 0.5 long and is scaled back to 1. Looking straight down leaves no
        // direction to scale, so forward becomes zero instead of a division by zero.
        m_CamForward = length > 1e-6f ? flatForward / length : Vec3(0);
        m_Move = vertical * m_CamForward + horizontal * view->transform().right();
    } else {
        m_Move = vertical * kForward + horizontal * kRight;
    }
    if (input_->GetButtonDown(run_)) m_Run = !m_Run;
    m_Move *= m_Run ? 1.0f : 0.5f;
    character->Move(m_Move, m_Jump, false);
    m_Jump = false;
}

}  // namespace kh
