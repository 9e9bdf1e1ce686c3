// Idle sway and timed shakes on a camera's noise gains.
#include "game/world/CameraShaker.h"

namespace kh {

namespace {
// Writes sway amplitude and frequency to a camera's noise gains: idle values at rest, others for
// the length of a shake. OnCreate picks the targets by Is_Freelook, either three orbit rings or
// one plain camera, and later writes go through NoiseTarget, which hides the difference. A shake
// is a routine that sets the gains, waits, and returns to idle. The slot here remembers the last
// shaker started and is kept in the engine's Statics.
struct ShakerSlot {
    Ref<CameraShaker> last;
};
}  // namespace

// ---- NoiseTarget ------------------------------------------------------------------------------

NoiseTarget::operator bool() const {
    VirtualCamera* camera = camera_.get();
    if (!camera) return false;
    if (rig_ < 0) return true;
    // The reference is stored as the base type, so reaching a ring needs this cast. A ring index
    // on a camera that isn't an orbit camera counts as missing.
    auto* orbit = dynamic_cast<OrbitCamera*>(camera);
    return orbit && orbit->Rig(rig_);
}

void NoiseTarget::Set(float amplitude, float frequency) const {
    VirtualCamera* camera = camera_.get();
    if (!camera) return;
    if (rig_ < 0) {
        camera->noiseAmplitudeGain = amplitude;
        camera->noiseFrequencyGain = frequency;
    } else if (auto* orbit = dynamic_cast<OrbitCamera*>(camera)) {
        // Replaces the ring's whole noise record, whereas a plain camera has its two gains set one
        // by one.
        if (OrbitRig* rig = orbit->Rig(rig_)) rig->noise = CameraNoise{amplitude, frequency};
    }
}

// A missing camera or ring reads as 0, the same as a camera at rest with zero gain; the bool
// conversion tells them apart.
float NoiseTarget::amplitude() const {
    VirtualCamera* camera = camera_.get();
    if (!camera) return 0;
    if (rig_ < 0) return camera->noiseAmplitudeGain;
    auto* orbit = dynamic_cast<OrbitCamera*>(camera);
    OrbitRig* rig = orbit ? orbit->Rig(rig_) : nullptr;
    return rig ? rig->noise.amplitudeGain : 0;
}

float NoiseTarget::frequency() const {
    VirtualCamera* camera = camera_.get();
    if (!camera) return 0;
    if (rig_ < 0) return camera->noiseFrequencyGain;
    auto* orbit = dynamic_cast<OrbitCamera*>(camera);
    OrbitRig* rig = orbit ? orbit->Rig(rig_) : nullptr;
    return rig ? rig->noise.frequencyGain : 0;
}

// ---- CameraShaker -----------------------------------------------------------------------------

void CameraShaker::Reflect(TypeBuilder<CameraShaker>& t) {
    t.field("IdleAmplitude", &CameraShaker::IdleAmplitude)
        .field("IdleFrequency", &CameraShaker::IdleFrequency)
        .field("dureaction", &CameraShaker::dureaction)
        .field("DefaultShakeAmplitude", &CameraShaker::DefaultShakeAmplitude)
        .field("DefaultShakeFrequency", &CameraShaker::DefaultShakeFrequency)
        .field("Is_Freelook", &CameraShaker::Is_Freelook)
        .op("ShakeCamera", &CameraShaker::ShakeCamera)
        .op("Noise_Shake", &CameraShaker::Noise_Shake)
        .op("CameraReset", &CameraShaker::CameraReset)
        .op("CameraReset_virtual", &CameraShaker::CameraReset_virtual);
}

// Null until a shaker has run OnStart, so callers must check the result.
CameraShaker* CameraShaker::instance(Engine& engine) { return engine.Statics<ShakerSlot>().last.get(); }

// The targets must be filled before OnStart, whose reset already writes through them. A missing
// camera is logged once here; its targets stay empty and later shakes have no effect.
void CameraShaker::OnCreate() {
    if (Is_Freelook) {
        OrbitCamera* orbit = object().GetComponent<OrbitCamera>();
        _virtualCamera = Ref<OrbitCamera>(orbit);
        if (!orbit) log().Error("CameraShaker on '" + object().Path() + "': no orbit camera to shake");
        _perlinTop = NoiseTarget(orbit, 0);
        _perlinMid = NoiseTarget(orbit, 1);
        _perlinBottom = NoiseTarget(orbit, 2);
    } else {
        VirtualCamera* single = object().GetComponent<VirtualCamera>();
        virtualCamera = Ref<VirtualCamera>(single);
        if (!single) log().Error("CameraShaker on '" + object().Path() + "': no virtual camera to shake");
        _perlin = NoiseTarget(single);
    }
}

void CameraShaker::OnStart() {
    // Sets the idle sway at once, so gains left on the camera by scene data don't last until the
    // first shake ends.
    ResetToIdle();
    engine().Statics<ShakerSlot>().last = Ref<CameraShaker>(this);
}

void CameraShaker::OnDisable() { ResetToIdle(); }

void CameraShaker::ShakeCamera(float duration) {
    StartRoutine(ShakeCameraCo(duration, DefaultShakeAmplitude, DefaultShakeFrequency));
}

void CameraShaker::Noise_Shake(float duration) {
    StartRoutine(ShakeCameraCo(duration, DefaultShakeAmplitude, DefaultShakeFrequency));
}

void CameraShaker::ShakeCamera_Custom(float duration, float amplitude, float frequency) {
    StartRoutine(ShakeCameraCo(duration, amplitude, frequency));
}

// The three public shake calls all end up here, so an override changes each of them. With the
// default fields, ShakeCamera(0.5) sets gains of 0.5 and 10, and half a second later they return
// to 0.1 and 1.
Routine CameraShaker::ShakeCameraCo(float duration, float amplitude, float frequency) {
    if (Is_Freelook) {
        for (const NoiseTarget* target : {&_perlinTop, &_perlinMid, &_perlinBottom}) target->Set(amplitude, frequency);
    } else {
        // A single camera always shakes with the defaults.
        _perlin.Set(DefaultShakeAmplitude, DefaultShakeFrequency);
    }
    co_await WaitSeconds{duration};
    ResetToIdle();
}

void CameraShaker::CameraReset() {
    for (const NoiseTarget* target : {&_perlinTop, &_perlinMid, &_perlinBottom})
        target->Set(IdleAmplitude, IdleFrequency);
}

void CameraShaker::CameraReset_virtual() { _perlin.Set(IdleAmplitude, IdleFrequency); }

// Is_Freelook must keep the value it had in OnCreate, because only that branch's targets were
// filled. Both resets are virtual, so overrides apply to the end of a shake too.
void CameraShaker::ResetToIdle() {
    if (Is_Freelook) CameraReset();
    else CameraReset_virtual();
}

}  // namespace kh
