// Handheld sway for one virtual camera: a low idle sway, and short shakes on demand.
#pragma once
#include "engine/base/Math.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// Where one sway lives: a single camera's own gains, or one ring of an orbit camera.
class NoiseTarget {
public:
    NoiseTarget() = default;
    explicit NoiseTarget(VirtualCamera* camera, int rig = -1) : camera_(camera), rig_(rig) {}
    // False when the camera (or that ring) is missing: then Set does nothing.
    explicit operator bool() const;
    void Set(float amplitude, float frequency) const;
    float amplitude() const;
    float frequency() const;

private:
    Ref<VirtualCamera> camera_;
    int rig_ = -1;  // -1: the camera's own gains; 0 top, 1 middle, 2 bottom ring
};

class CameraShaker : public Script {
public:
    float IdleAmplitude = 0.1f;
    float IdleFrequency = 1;
    float dureaction = 0;
    float DefaultShakeAmplitude = 0.5f;
    float DefaultShakeFrequency = 10;
    Vec3 _initialPosition{0};
    Quat _initialRotation{1, 0, 0, 0};
    NoiseTarget _perlinTop, _perlinMid, _perlinBottom;
    Ref<OrbitCamera> _virtualCamera;
    Ref<VirtualCamera> virtualCamera;
    NoiseTarget _perlin;
    bool Is_Freelook = false;

    // The last shaker that ran its start hook.
    static CameraShaker* instance(Engine& engine);

    void OnCreate() override;
    void OnStart() override;
    // Deactivation stops a running shake before its reset: the camera goes back to rest here.
    void OnDisable() override;

    virtual void ShakeCamera(float duration);
    virtual void ShakeCamera_Custom(float duration, float amplitude, float frequency);
    virtual Routine ShakeCameraCo(float duration, float amplitude, float frequency);
    virtual void CameraReset();
    virtual void CameraReset_virtual();
    void Noise_Shake(float duration);

    static void Reflect(TypeBuilder<CameraShaker>& t);

private:
    void ResetToIdle();
};

}  // namespace kh
