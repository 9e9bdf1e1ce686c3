// Virtual cameras and the brain on the real camera that picks one and blends between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraObstruction.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class SceneObject;
class VehicleCamera;
class VirtualCameraRegistry;

enum class CameraBlendStyle { Cut, EaseInOut, Linear, Custom };

// How the brain moves from one virtual camera to the next.
struct CameraBlend {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2;  // seconds
    // Custom: evenly spaced samples of a 0..1 curve over the blend, read with linear interpolation.
    std::vector<float> curve;

    // The blend weight (0 = all the old camera, 1 = all the new) at `t` in 0..1 of the blend.
    float Evaluate(float t) const;

    static void Reflect(TypeBuilder<CameraBlend>& t) {
        t.field("style", &CameraBlend::style).field("time", &CameraBlend::time).field("curve", &CameraBlend::curve);
    }
};

// The pose and lens a virtual camera asks for.
struct CameraState {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;
};

// A small 1D gradient noise of our own: smooth, in -1..1, the same for the same seed.
float GradientNoise1D(uint32_t seed, float x);

// A camera placement the brain can choose; it never renders by itself.
class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    Vec3 followOffset{0};  // world offset from the follow target
    Vec3 lookAtOffset{0};  // world offset from the look-at target: aim at a face, not the feet
    float fieldOfView = 60;
    // Handheld shake: metres of position and degrees of rotation at most, and how fast it wanders.
    float noiseAmplitudeGain = 0;
    float noiseFrequencyGain = 0;

    VirtualCamera() = default;
    // A copy starts outside the registry with its own noise.
    VirtualCamera(const VirtualCamera& other)
        : Component(other),
          priority(other.priority),
          follow(other.follow),
          lookAt(other.lookAt),
          followOffset(other.followOffset),
          lookAtOffset(other.lookAtOffset),
          fieldOfView(other.fieldOfView),
          noiseAmplitudeGain(other.noiseAmplitudeGain),
          noiseFrequencyGain(other.noiseFrequencyGain) {}
    ~VirtualCamera() override;

    void OnEnable() override;
    void OnDisable() override;

    // Moves this camera ahead of others of the same priority, as if it had just been enabled.
    void Prioritize();
    // Larger is more recent; the brain's tie rule.
    uint64_t activationStamp() const { return stamp_; }

    // Brings the camera up to date for this frame (called by the brain; dt in seconds).
    void UpdateState(float dt);
    const CameraState& state() const { return state_; }

    static void Reflect(TypeBuilder<VirtualCamera>& t) {
        t.field("priority", &VirtualCamera::priority)
            .field("follow", &VirtualCamera::follow)
            .field("lookAt", &VirtualCamera::lookAt)
            .field("followOffset", &VirtualCamera::followOffset)
            .field("lookAtOffset", &VirtualCamera::lookAtOffset)
            .field("fieldOfView", &VirtualCamera::fieldOfView)
            .field("noiseAmplitudeGain", &VirtualCamera::noiseAmplitudeGain)
            .field("noiseFrequencyGain", &VirtualCamera::noiseFrequencyGain)
            .op("Prioritize", &VirtualCamera::Prioritize);
    }

protected:
    // The pose before noise; the default follows with the offset and looks at lookAt.
    virtual void ComputePose(float dt, Vec3& position, Quat& rotation);

private:
    friend class VirtualCameraRegistry;
    friend class VehicleCamera;
    CameraState state_;
    Ref<VehicleCamera> rig_;  // set by a chase rig on this object while it is enabled
    VirtualCameraRegistry* registry_ = nullptr;
    int32_t slot_ = -1;
    uint64_t stamp_ = 0;
    uint32_t noiseSeed_ = 0;
    float noiseTime_ = 0;
};

// One input-driven orbit axis.
struct CameraAxis {
    float value = 0;
    float inputValue = 0;  // read from inputAxisName each update when it names an axis, else set by scripts
    std::string inputAxisName;
    float maxSpeed = 0;  // value units a second at full input

    static void Reflect(TypeBuilder<CameraAxis>& t) {
        t.field("value", &CameraAxis::value)
            .field("inputValue", &CameraAxis::inputValue)
            .field("inputAxisName", &CameraAxis::inputAxisName)
            .field("maxSpeed", &CameraAxis::maxSpeed);
    }
};

// Handheld sway settings: what a shaker raises and lowers.
struct CameraNoise {
    float amplitudeGain = 0;
    float frequencyGain = 0;

    static void Reflect(TypeBuilder<CameraNoise>& t) {
        t.field("amplitudeGain", &CameraNoise::amplitudeGain).field("frequencyGain", &CameraNoise::frequencyGain);
    }
};

// One orbit ring: its height above the target, its radius and its own sway.
struct OrbitRig {
    float height = 0;
    float radius = 0;
    CameraNoise noise;

    static void Reflect(TypeBuilder<OrbitRig>& t) {
        t.field("height", &OrbitRig::height).field("radius", &OrbitRig::radius).field("noise", &OrbitRig::noise);
    }
};

// Circles the follow target on a surface through three rings and looks at lookAt (or follow).
// X axis: degrees around, 0 behind the target (-Z side). Y axis: 0 bottom ring, 0.5 middle, 1 top.
// Each ring has its own sway; the camera sways with the rings' blend at its height.
class OrbitCamera : public VirtualCamera {
public:
    OrbitRig topRig{4.5f, 1.75f, {}};
    OrbitRig middleRig{2.5f, 3, {}};
    OrbitRig bottomRig{0.4f, 1.3f, {}};
    CameraAxis xAxis{0, 0, "", 300};
    CameraAxis yAxis{0.5f, 0, "", 2};

    OrbitCamera() = default;
    // A copy keeps the rings and axes but not the original's obstruction, which knows only that one.
    OrbitCamera(const OrbitCamera& other)
        : VirtualCamera(other),
          topRig(other.topRig),
          middleRig(other.middleRig),
          bottomRig(other.bottomRig),
          xAxis(other.xAxis),
          yAxis(other.yAxis),
          xInput_(other.xInput_),
          yInput_(other.yInput_) {}

    void OnEnable() override;
    // Looks the axes' input names up again (after a script changed them).
    void RefreshInputAxes();
    // Rig 0 top, 1 middle, 2 bottom; null for any other index.
    OrbitRig* Rig(int index);

    // The rig between bottom and top at y in 0..1.
    OrbitRig RigAt(float y) const;
    // Where the camera sits around `target` for the axes' values.
    Vec3 OrbitPosition(const Vec3& target) const;
    // Asked each update where the camera may sit, so it never ends up inside or behind a wall; null:
    // wherever the rings put it. Whoever sets it clears it before it goes.
    void SetObstruction(CameraObstruction* obstruction) { obstruction_ = obstruction; }
    CameraObstruction* obstruction() const { return obstruction_; }

    static void Reflect(TypeBuilder<OrbitCamera>& t) {
        t.field("topRig", &OrbitCamera::topRig)
            .field("middleRig", &OrbitCamera::middleRig)
            .field("bottomRig", &OrbitCamera::bottomRig)
            .field("xAxis", &OrbitCamera::xAxis)
            .field("yAxis", &OrbitCamera::yAxis);
    }

protected:
    void ComputePose(float dt, Vec3& position, Quat& rotation) override;

private:
    InputAxisId xInput_, yInput_;
    CameraObstruction* obstruction_ = nullptr;
};

enum class CameraUpdateMethod { PhysicsStep, LateFrame, Automatic };  // Automatic: late frame

// On the real camera: shows the live virtual camera of highest priority, blending on a change.
class CameraBrain : public Component {
public:
    CameraBlend defaultBlend;
    CameraUpdateMethod updateMethod = CameraUpdateMethod::Automatic;

    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

    // Chooses, blends and writes the pose and lens; the hooks call it in the chosen phase.
    void Step(float dt);

    VirtualCamera* ActiveVirtualCamera() const { return active_.get(); }
    bool IsBlending() const;

    // While set (and live), shown whatever the priorities, switched to without a blend: a
    // cutscene's camera cuts. Null clears it.
    void SetOverride(VirtualCamera* camera);
    VirtualCamera* Override() const { return override_.get(); }

    static void Reflect(TypeBuilder<CameraBrain>& t) {
        t.field("defaultBlend", &CameraBrain::defaultBlend).field("updateMethod", &CameraBrain::updateMethod);
    }

private:
    VirtualCamera* Choose() const;

    Ref<VirtualCamera> active_;
    Ref<VirtualCamera> override_;
    Ref<Camera> lens_;
    const VirtualCameraRegistry* registry_ = nullptr;  // the engine's; set when enabled
    // A blend runs from a snapshot of what was shown when the switch happened, so an interrupted
    // blend carries on smoothly from wherever it had got to.
    CameraState from_;
    CameraState shown_;
    bool hasShown_ = false;
    CameraBlendStyle blendStyle_ = CameraBlendStyle::Cut;
    float blendTime_ = 0;
    float blendElapsed_ = 0;
};

// An engine service: the enabled virtual cameras, so the brain never searches the scene.
class VirtualCameraRegistry {
public:
    explicit VirtualCameraRegistry(Engine&) {}
    VirtualCameraRegistry(const VirtualCameraRegistry&) = delete;
    VirtualCameraRegistry& operator=(const VirtualCameraRegistry&) = delete;
    ~VirtualCameraRegistry();

    // In no particular order: removing one moves the last into its place.
    const std::vector<VirtualCamera*>& cameras() const { return cameras_.items(); }
    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    uint64_t NextStamp() { return ++stamp_; }

private:
    ComponentList<VirtualCamera, &VirtualCamera::slot_> cameras_;
    uint64_t stamp_ = 0;
};

}  // namespace kh
