// The gameplay camera rig's owner: orbit input from drags, camera hits, and the brain's blend and timing.
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraObstruction.h"
#include "engine/camera/VehicleCamera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/HubManager.h"

namespace kh {

class ControllerInputManager;
class GameManager;
class UIEventSystem;

class CameraManager : public HubManager<CameraManager>, public IUpdateOptimizer, public CameraObstruction {
public:
    static constexpr int kFarLayer = 11;            // props drawn only near the camera
    static constexpr float kFarLayerDistance = 35;  // world units
    // The orbit camera keeps this far in front of a wall between it and the father, and never
    // comes nearer his head than kClosestToTarget; it backs out again at kBackOutSpeed.
    static constexpr float kWallClearance = 0.35f;   // world units
    static constexpr float kClosestToTarget = 0.6f;  // world units
    static constexpr float kBackOutSpeed = 3;        // world units a second
    static constexpr float kLensRadius = 0.5f;       // world units

    Ref<SceneObject> Target;
    Ref<kh::CameraBrain> CameraBrain;  // field named as scene data names it
    Ref<OrbitCamera> MainCamera;
    Ref<VehicleCamera> vehicleCamera;
    Ref<VirtualCamera> Car_VCam;
    Ref<Camera> camera;
    Ref<GameManager> gameManager;
    bool focus = false;
    std::vector<Ref<Animator>> CameraAnimators;
    Ref<ControllerInputManager> Controller;

    // Set on creation when empty, and found on demand.
    static CameraManager* Instance(Engine& engine) { return FindOnDemand<CameraManager>(engine); }

    void OnEnable() override;
    void OnDisable() override;

    void Init();
    void AddUpdate() override { JoinTickUpdate(*this); }
    void RemoveUpdate() override { LeaveTickUpdate(*this); }
    void TickUpdate() override { CameraInputCheck(); }
    void CameraInputCheck();
    void AddCameraAnimator(Ref<Animator> animator);
    void Shake();
    void CameraRotateTo(float X);
    void SetTarget(Ref<SceneObject> target) { Target = target; }
    // From code only: an operation argument is a single value, and a blend is a record.
    void BlendModeChange(CameraBlend blend);
    void ChangeCameraUpdateMode(CameraUpdateMethod method);
    // The orbit camera's pull-in: rays from the father's head to where the rings put the camera,
    // against the walls (layer "Wall").
    Vec3 ClearView(const Vec3& aim, const Vec3& wanted, float dt) override;

    static void Reflect(TypeBuilder<CameraManager>& t);

private:
    Input* input_ = nullptr;
    const UIEventSystem* ui_ = nullptr;
    InputAxisId mouseX_, mouseY_;
    PhysicsWorld* physics_ = nullptr;
    LayerMask wallMask_ = 0;
    float clearDistance_ = 1e9f;  // how far out the camera may sit now; eases back after a wall
    void WatchWalls(bool on);
};

}  // namespace kh
