// The camera rig's owner: drags on the right of the screen turn the orbit camera.
#include "game/world/CameraManager.h"

#include <algorithm>

#include "engine/scene/LayerNames.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UIEventSystem.h"
#include "game/core/ControllerInputManager.h"
#include "game/core/GameManager.h"

namespace kh {

void CameraManager::Reflect(TypeBuilder<CameraManager>& t) {
    ReflectHub(t)
        .field("Target", &CameraManager::Target)
        .field("CameraBrain", &CameraManager::CameraBrain)
        .field("MainCamera", &CameraManager::MainCamera)
        .field("vehicleCamera", &CameraManager::vehicleCamera)
        .field("Car_VCam", &CameraManager::Car_VCam)
        .field("CameraAnimators", &CameraManager::CameraAnimators)
        .op("Init", &CameraManager::Init)
        .op("CameraInputCheck", &CameraManager::CameraInputCheck)
        .op("AddCameraAnimator", &CameraManager::AddCameraAnimator)
        .op("Shake", &CameraManager::Shake)
        .op("CameraRotateTo", &CameraManager::CameraRotateTo)
        .op("SetTarget", &CameraManager::SetTarget)
        .op("ChangeCameraUpdateMode", &CameraManager::ChangeCameraUpdateMode);
}

void CameraManager::OnEnable() {
    AddUpdate();
    if (physics_) WatchWalls(true);  // back on after a disable; Init does the first time
}

void CameraManager::OnDisable() {
    RemoveUpdate();
    WatchWalls(false);
}

void CameraManager::WatchWalls(bool on) {
    OrbitCamera* orbit = MainCamera.get();
    if (!orbit) return;
    if (on) {
        orbit->SetObstruction(this);
        clearDistance_ = 1e9f;
    } else if (orbit->obstruction() == this) {
        orbit->SetObstruction(nullptr);
    }
}

Vec3 CameraManager::ClearView(const Vec3& aim, const Vec3& wanted, float dt) {
    const Vec3 out = wanted - aim;
    const float full = glm::length(out);
    if (!physics_ || !wallMask_ || !(full > kClosestToTarget)) return wanted;
    // The lens is a small sphere, not a point: rays to its middle and to four points round it, so a
    // wall top just under the line of sight, or a corner beside it, counts as in the way too.
    const Vec3 forward = out / full;
    Vec3 side = glm::cross(kUp, forward);
    side = glm::length(side) > 1e-4f ? glm::normalize(side) : Vec3(1, 0, 0);
    const Vec3 up = glm::cross(forward, side);
    const Vec3 rims[] = {Vec3(0), up * kLensRadius, -up * kLensRadius, side * kLensRadius, -side * kLensRadius};
    float allowed = full;
    for (const Vec3& rim : rims) {
        const Vec3 ray = out + rim;
        const float length = glm::length(ray);
        RaycastHit hit;
        // Past the camera by the clearance too, so it does not stop with its lens touching the wall.
        if (physics_->Raycast(aim, ray, length + kWallClearance, wallMask_, QueryTriggers::Ignore, &hit))
            allowed = std::min(allowed, hit.distance * full / length - kWallClearance);
    }
    allowed = std::clamp(allowed, kClosestToTarget, full);
    // In at once, so no frame shows the inside of a wall; out gently, so passing a pillar does not
    // make the view jump.
    if (allowed < clearDistance_) clearDistance_ = allowed;
    else clearDistance_ = std::min(allowed, clearDistance_ + kBackOutSpeed * std::max(dt, 0.0f));
    if (clearDistance_ >= full) return wanted;
    return aim + out * (clearDistance_ / full);
}

void CameraManager::Init() {
    GameManager* gm = GameManager::Instance(engine());
    gameManager = Ref<GameManager>(gm);
    OrbitCamera* orbit = MainCamera.get();
    if (orbit) AddCameraAnimator(Ref<Animator>(orbit->object().GetComponent<Animator>()));
    else log().Error("CameraManager: no MainCamera (orbit camera) set");
    kh::CameraBrain* brain = CameraBrain.get();
    camera = Ref<Camera>(brain ? brain->object().GetComponent<Camera>() : nullptr);
    if (!camera) log().Error("CameraManager: no camera on the CameraBrain's object");
    if (orbit) {
        // The orbit moves only from what CameraInputCheck writes, never from an axis of its own.
        orbit->xAxis.inputAxisName.clear();
        orbit->yAxis.inputAxisName.clear();
        orbit->RefreshInputAxes();
    }
    Animator* player = gm ? gm->Player.get() : nullptr;
    Controller = Ref<ControllerInputManager>(player ? player->object().GetComponent<ControllerInputManager>()
                                                    : nullptr);
    if (!Controller) log().Error("CameraManager: no ControllerInputManager on the player");
    // The scene's own distances stay; a short table is padded with 0 (the far plane), and the
    // near-props layer gets its distance only when the scene gives it none (negative: never culled).
    if (Camera* lens = camera.get()) {
        lens->layerCullDistances.resize(Camera::kLayers, 0.0f);
        float& far = lens->layerCullDistances[kFarLayer];
        if (far == 0) far = kFarLayerDistance;
    }
    physics_ = &engine().Service<PhysicsWorld>();
    wallMask_ = LayerBit(engine().Service<LayerNames>().Find("Wall"));
    if (!wallMask_) log().Error("CameraManager: no layer named Wall; the orbit camera may go behind walls");
    WatchWalls(true);
    input_ = &engine().Service<Input>();
    mouseX_ = input_->AxisId("Mouse X");
    mouseY_ = input_->AxisId("Mouse Y");
}

void CameraManager::CameraInputCheck() {
    OrbitCamera* orbit = MainCamera.get();
    if (!orbit) return;
    CameraAxis& horizontal = orbit->xAxis;
    CameraAxis& vertical = orbit->yAxis;
    ControllerInputManager* player = Controller.get();
    // Without a player there is nothing to turn the camera for.
    if (!player || !player->CanControl) {
        // Written as zero rather than left alone, so a drag from before control was taken away
        // doesn't linger in the axes.
        horizontal.inputValue = 0;
        vertical.inputValue = 0;
        return;
    }
    if (!input_) Init();
    const GameManager* gm = gameManager.get();
    if (!gm || !gm->Mobile) {
        // Off mobile, the mouse turns the camera only while button 2 is held; otherwise both
        // inputs go back to zero.
        if (input_->GetMouseButton(2)) {
            vertical.inputValue = input_->GetAxis(mouseY_);
            horizontal.inputValue = input_->GetAxis(mouseX_);
        } else {
            horizontal.inputValue = 0;
            vertical.inputValue = 0;
        }
        return;
    }
    if (input_->touchCount() == 0) {
        horizontal.inputValue = 0;
        vertical.inputValue = 0;
        return;
    }
    // Made by the first UI component; kept once found, as services live as long as the engine.
    if (!ui_) ui_ = engine().FindService<UIEventSystem>();
    const UIEventSystem* ui = ui_;
    // On a screen 2000 wide the limit is 800, so drags on the right 60 percent of the width count.
    // The cast keeps the width from being cut to a whole number.
    const float rightOf = static_cast<float>(input_->screenWidth()) / 2.5f;
    for (int i = 0; i < input_->touchCount(); ++i) {
        const Touch& touch = input_->GetTouch(i);
        // Skipped before the phase is read, so dragging on a button or panel doesn't turn the
        // camera as well.
        if (ui && ui->IsPointerOverUI(touch.fingerId)) continue;
        if (touch.phase == TouchPhase::Ended) {
            horizontal.inputValue = 0;
            vertical.inputValue = 0;
        } else if (touch.phase == TouchPhase::Moved && touch.position.x > rightOf) {
            // A delta of 30 gives an input of 3. Touches are not summed: a later one in the list
            // overwrites what an earlier one wrote.
            horizontal.inputValue = touch.deltaPosition.x * 0.1f;
            vertical.inputValue = touch.deltaPosition.y * 0.1f;
        }
    }
}

void CameraManager::AddCameraAnimator(Ref<Animator> animator) {
    if (std::find(CameraAnimators.begin(), CameraAnimators.end(), animator) == CameraAnimators.end())
        CameraAnimators.push_back(animator);
}

void CameraManager::Shake() {
    for (const Ref<Animator>& entry : CameraAnimators)
        if (Animator* animator = entry.get()) animator->Play("HitCamera");
}

// Sets the axis position itself, not its input, so the heading does not pass through inputValue.
// Without an orbit camera the call does nothing.
void CameraManager::CameraRotateTo(float X) {
    if (OrbitCamera* orbit = MainCamera.get()) orbit->xAxis.value = X;
}

// Replaces the brain's default blend and does not restore the old one later. DialogueManager
// therefore calls this twice, with its start blend and then with its end blend.
void CameraManager::BlendModeChange(CameraBlend blend) {
    if (kh::CameraBrain* brain = CameraBrain.get()) brain->defaultBlend = std::move(blend);
    else log().Error("CameraManager: no CameraBrain to change the blend of");
}

void CameraManager::ChangeCameraUpdateMode(CameraUpdateMethod method) {
    if (kh::CameraBrain* brain = CameraBrain.get()) brain->updateMethod = method;
    else log().Error("CameraManager: no CameraBrain to change the update timing of");
}

}  // namespace kh
