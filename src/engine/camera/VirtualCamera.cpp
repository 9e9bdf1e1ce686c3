// Virtual camera poses, their noise, the orbit rigs and the brain's choice and blend.
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/VehicleCamera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

namespace {

// NaN and either infinity become 0, so even positive infinity does not clamp to 1.
float Clamp01(float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; }

// A rotation whose +Z points along `dir`; `fallback` when dir is zero.
Quat LookRotation(const Vec3& dir, const Quat& fallback) {
    const float length = glm::length(dir);
    // Written as a negated comparison so that a NaN length also takes the fallback; dividing by it
    // below would spread NaN into the rotation.
    if (!(length > 1e-6f)) return fallback;
    const Vec3 forward = dir / length;
    // Looking straight up or down: any up that is not parallel will do.
    const Vec3 up = std::abs(glm::dot(forward, kUp)) > 0.9999f ? kForward : kUp;
    return glm::normalize(glm::quatLookAtLH(forward, up));
}

// Integer bit mixer: neighbouring inputs give unrelated outputs, which lets the noise below use
// lattice indices as keys without storing a table.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

// One-dimensional gradient noise. The same seed and x always give the same value, it is 0 at every
// whole x, and a non-finite x gives 0.
float GradientNoise1D(uint32_t seed, float x) {
    if (!std::isfinite(x)) return 0;
    const float cell = std::floor(x);
    const float f = x - cell;
    // Going through int64_t keeps negative cells well defined: cell -1 becomes 0xFFFFFFFF, and i +
    // 1 then wraps to 0, the index the next cell uses, so the curve stays continuous across zero.
    const auto i = static_cast<uint32_t>(static_cast<int64_t>(cell));
    // Gradients in -1..1 at the lattice points.
    auto grad = [seed](uint32_t k) { return static_cast<float>(Hash(k ^ Hash(seed)) & 0xffffu) / 32767.5f - 1.0f; };
    const float a = grad(i) * f;
    const float b = grad(i + 1) * (f - 1);
    // Quintic fade with zero slope at both ends, so cells join smoothly. At f = 0.5 it gives 0.125
    // * (0.5 * -12 + 10) = 0.5; gradients 1 and -1 then make a and b both 0.5, and the doubled
    // result reaches 1.
    const float s = f * f * f * (f * (f * 6 - 15) + 10);
    // The 1D gradient sum never exceeds 0.5 in magnitude; doubling fills -1..1.
    return std::clamp(2 * (a + (b - a) * s), -1.0f, 1.0f);
}

// Maps blend progress to the weight of the incoming camera, 0 for the old view and 1 for the new
// one. EaseInOut at t = 0.25 gives 0.0625 * 2.5 = 0.15625.
float CameraBlend::Evaluate(float t) const {
    t = Clamp01(t);
    switch (style) {
        case CameraBlendStyle::Cut: return 1;
        case CameraBlendStyle::Linear: return t;
        case CameraBlendStyle::EaseInOut: return t * t * (3 - 2 * t);
        case CameraBlendStyle::Custom: {
            if (curve.empty()) return t;
            if (curve.size() == 1) return Clamp01(curve[0]);
            // The samples are spaced evenly over 0..1. With five samples, t = 0.6 gives pos 2.4,
            // which is 40% of the way from sample 2 to sample 3.
            const float pos = t * static_cast<float>(curve.size() - 1);
            // At t = 1 pos equals the last index; capping i at size - 2 keeps curve[i + 1] in
            // range and leaves frac at 1, which yields the last sample.
            const size_t i = std::min(static_cast<size_t>(pos), curve.size() - 2);
            const float frac = pos - static_cast<float>(i);
            return Clamp01(curve[i] + (curve[i + 1] - curve[i]) * frac);
        }
    }
    return 1;
}

// ---- VirtualCamera ----------------------------------------------------------------------------

VirtualCamera::~VirtualCamera() {
    // Engine teardown deletes objects without their hooks; the registry outlives them.
    if (registry_) registry_->Remove(*this);
}

void VirtualCamera::OnEnable() {
    VirtualCameraRegistry& registry = engine().Service<VirtualCameraRegistry>();
    registry.Add(*this);
    // The newest stamp wins among cameras of equal priority, so enabling a camera brings it ahead
    // of its peers.
    stamp_ = registry.NextStamp();
    noiseSeed_ = static_cast<uint32_t>(engine().effectsRandom().Range(0, 0x7fffffff));
    noiseTime_ = 0;
    // Seeds the state from the transform, so state() holds a usable pose before the first
    // UpdateState.
    state_.position = transform().position();
    state_.rotation = transform().rotation();
    state_.fieldOfView = fieldOfView;
}

void VirtualCamera::OnDisable() {
    if (registry_) registry_->Remove(*this);
}

// Takes a fresh stamp, which wins ties in CameraBrain::Choose but never beats a higher priority.
// Does nothing while the camera is unregistered; OnEnable hands out a new stamp anyway.
void VirtualCamera::Prioritize() {
    if (registry_) stamp_ = registry_->NextStamp();
}

void VirtualCamera::ComputePose(float, Vec3& position, Quat& rotation) {
    Transform& self = transform();
    // The position is set before the aim, because the look direction below starts from the new
    // position. The offset is in world axes and does not turn with the target.
    if (SceneObject* target = follow.get()) self.SetPosition(target->transform().position() + followOffset);
    if (SceneObject* aim = lookAt.get())
        self.SetRotation(LookRotation(aim->transform().position() + lookAtOffset - self.position(), self.rotation()));
    position = self.position();
    rotation = self.rotation();
}

void VirtualCamera::UpdateState(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // A rig that moves this camera brings it up to this frame first.
    if (VehicleCamera* rig = rig_.get(); rig && rig->isActiveAndEnabled()) rig->CatchUp();
    Vec3 position;
    Quat rotation;
    // Must come before the gains are tested: OrbitCamera's ComputePose rewrites them from its
    // rigs.
    ComputePose(dt, position, rotation);
    if (noiseAmplitudeGain > 0 && noiseFrequencyGain > 0) {
        noiseTime_ += dt * noiseFrequencyGain;
        // Six channels far apart on the same noise line; wrapped so the float keeps its precision.
        if (noiseTime_ > 4096) noiseTime_ -= 4096;
        Vec3 shake, turn;
        for (int k = 0; k < 3; ++k) {
            // Channels sit at offsets 10007, 20014 and 30021, and the turn uses the next seed, so
            // the axes do not move together. A gain of 1 allows up to one unit of shift and one
            // degree of turn per axis.
            shake[k] = noiseAmplitudeGain *
                       GradientNoise1D(noiseSeed_, noiseTime_ + 10007.0f * static_cast<float>(k + 1));
            turn[k] = noiseAmplitudeGain *
                      GradientNoise1D(noiseSeed_ + 1, noiseTime_ + 10007.0f * static_cast<float>(k + 1));
        }
        // Shake is along the camera's own axes. It goes only into state_, not the transform;
        // otherwise the next ComputePose could read it back and let it build up.
        position += rotation * shake;
        rotation = glm::normalize(rotation * QuatFromEulerDegrees(turn));
    }
    state_.position = position;
    state_.rotation = rotation;
    state_.fieldOfView = fieldOfView;
}

// ---- OrbitCamera ------------------------------------------------------------------------------

void OrbitCamera::OnEnable() {
    VirtualCamera::OnEnable();
    RefreshInputAxes();
}

OrbitRig* OrbitCamera::Rig(int index) {
    switch (index) {
        case 0: return &topRig;
        case 1: return &middleRig;
        case 2: return &bottomRig;
        default: return nullptr;
    }
}

// Call again after changing an axis name, since ComputePose reads only the ids cached here. With
// an empty name the axis is not polled, and its inputValue stays as last set.
void OrbitCamera::RefreshInputAxes() {
    // Names are looked up here, not every frame.
    Input& input = engine().Service<Input>();
    xInput_ = xAxis.inputAxisName.empty() ? InputAxisId{} : input.AxisId(xAxis.inputAxisName);
    yInput_ = yAxis.inputAxisName.empty() ? InputAxisId{} : input.AxisId(yAxis.inputAxisName);
    if (!xAxis.inputAxisName.empty() && !xInput_)
        log().Warning("OrbitCamera: no input axis '" + xAxis.inputAxisName + "'");
    if (!yAxis.inputAxisName.empty() && !yInput_)
        log().Warning("OrbitCamera: no input axis '" + yAxis.inputAxisName + "'");
}

// y runs from the bottom rig at 0 through the middle at 0.5 to the top at 1. For y = 0.75 blend is
// 0.5, halfway between middle and top; at 0.5 both halves agree on the middle rig.
OrbitRig OrbitCamera::RigAt(float y) const {
    y = Clamp01(y);
    const OrbitRig& lower = y < 0.5f ? bottomRig : middleRig;
    const OrbitRig& upper = y < 0.5f ? middleRig : topRig;
    const float blend = y < 0.5f ? y * 2 : (y - 0.5f) * 2;
    auto mix = [blend](float a, float b) { return a + (b - a) * blend; };
    return OrbitRig{mix(lower.height, upper.height), mix(lower.radius, upper.radius),
                    CameraNoise{mix(lower.noise.amplitudeGain, upper.noise.amplitudeGain),
                                mix(lower.noise.frequencyGain, upper.noise.frequencyGain)}};
}

// The orbit is in world axes, regardless of the target's heading: at 0 degrees the offset is (0,
// height, -radius), at 90 it is (-radius, height, 0).
Vec3 OrbitCamera::OrbitPosition(const Vec3& target) const {
    const OrbitRig rig = RigAt(yAxis.value);
    const float around = std::isfinite(xAxis.value) ? glm::radians(xAxis.value) : 0.0f;
    const Vec3 behind(0, 0, -rig.radius);
    return target + glm::angleAxis(around, kUp) * behind + Vec3(0, rig.height, 0);
}

void OrbitCamera::ComputePose(float dt, Vec3& position, Quat& rotation) {
    if (xInput_ || yInput_) {
        Input& input = engine().Service<Input>();
        if (xInput_) xAxis.inputValue = input.GetAxis(xInput_);
        if (yInput_) yAxis.inputValue = input.GetAxis(yInput_);
    }
    // This makes maxSpeed degrees per second for the x axis, but a fraction of the bottom-to-top
    // range per second for the y axis.
    if (std::isfinite(xAxis.inputValue)) xAxis.value += xAxis.inputValue * xAxis.maxSpeed * dt;
    if (std::isfinite(yAxis.inputValue)) yAxis.value += yAxis.inputValue * yAxis.maxSpeed * dt;
    // fmod keeps the sign, so the next line is needed: 370 becomes 10, while -10 stays -10 and is
    // then lifted to 350.
    xAxis.value = std::isfinite(xAxis.value) ? std::fmod(xAxis.value, 360.0f) : 0.0f;
    if (xAxis.value < 0) xAxis.value += 360;
    yAxis.value = Clamp01(yAxis.value);
    // Overwrites the inherited gains on each update, so on an orbit camera the noise has to be set
    // on the rigs.
    const CameraNoise sway = RigAt(yAxis.value).noise;
    noiseAmplitudeGain = sway.amplitudeGain;
    noiseFrequencyGain = sway.frequencyGain;

    Transform& self = transform();
    SceneObject* target = follow.get();
    // Without a lookAt object the camera aims at the one it follows.
    SceneObject* aim = lookAt ? lookAt.get() : target;
    if (target) {
        Vec3 wanted = OrbitPosition(target->transform().position());
        if (obstruction_ && aim)
            wanted = obstruction_->ClearView(aim->transform().position() + lookAtOffset, wanted, dt);
        self.SetPosition(wanted);
    }
    // Aims after the obstruction has had its say, so a camera pulled closer still faces the aim
    // point.
    if (aim)
        self.SetRotation(LookRotation(aim->transform().position() + lookAtOffset - self.position(), self.rotation()));
    position = self.position();
    rotation = self.rotation();
}

// ---- CameraBrain ------------------------------------------------------------------------------

void CameraBrain::OnEnable() {
    registry_ = &engine().Service<VirtualCameraRegistry>();
    lens_ = object().GetComponent<Camera>();
    // Makes the first camera chosen after enabling a cut, as there is no earlier view to blend
    // from.
    hasShown_ = false;
    active_.Reset();
    blendTime_ = 0;
    blendElapsed_ = 0;
}

void CameraBrain::OnPhysicsStep() {
    if (updateMethod == CameraUpdateMethod::PhysicsStep) Step(engine().time().fixedDeltaTime);
}

void CameraBrain::OnLateFrame() {
    if (updateMethod != CameraUpdateMethod::PhysicsStep) Step(engine().time().deltaTime);
}

bool CameraBrain::IsBlending() const { return active_ && blendTime_ > 0 && blendElapsed_ < blendTime_; }

void CameraBrain::SetOverride(VirtualCamera* camera) { override_ = Ref<VirtualCamera>(camera); }

// An enabled override wins whatever its priority; a disabled one is ignored and the choice falls
// back to priority, then stamp.
VirtualCamera* CameraBrain::Choose() const {
    if (VirtualCamera* o = override_.get(); o && o->isActiveAndEnabled()) return o;
    const VirtualCameraRegistry* reg = registry_;
    if (!reg) return nullptr;
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : reg->cameras()) {
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationStamp() > best->activationStamp()))
            best = c;
    }
    return best;
}

void CameraBrain::Step(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    VirtualCamera* next = Choose();
    if (!next) {
        // The transform and shown_ keep the last view. When a camera returns it counts as a
        // change, and blends from that view unless a cut applies.
        active_.Reset();
        return;
    }
    if (next != active_.get()) {
        const bool first = !hasShown_;
        // Starts from what is on screen, not from the old camera's pose, so interrupting a blend
        // halfway causes no jump.
        from_ = shown_;
        active_ = next;
        blendStyle_ = defaultBlend.style;
        // A cutscene's shots are cuts; leaving them blends like any other change.
        const bool cut = first || defaultBlend.style == CameraBlendStyle::Cut || next == override_.get();
        blendTime_ = cut ? 0.0f : std::max(defaultBlend.time, 0.0f);
        blendElapsed_ = 0;
        dt = 0;  // the new camera's first frame starts its blend at 0
    }
    // Only the chosen camera is updated here. During a blend the outgoing side is the fixed from_
    // pose, while the target keeps moving.
    next->UpdateState(dt);
    const CameraState& target = next->state();
    if (IsBlending()) {
        blendElapsed_ = std::min(blendElapsed_ + dt, blendTime_);
        CameraBlend styleOnly;  // style only: the curve is read from defaultBlend without copying it
        styleOnly.style = blendStyle_;
        const float weight = blendStyle_ == CameraBlendStyle::Custom ? defaultBlend.Evaluate(blendElapsed_ / blendTime_)
                                                                     : styleOnly.Evaluate(blendElapsed_ / blendTime_);
        shown_.position = glm::mix(from_.position, target.position, weight);
        shown_.rotation = glm::normalize(glm::slerp(from_.rotation, target.rotation, weight));
        shown_.fieldOfView = from_.fieldOfView + (target.fieldOfView - from_.fieldOfView) * weight;
    } else {
        shown_ = target;
    }
    hasShown_ = true;
    transform().SetPositionAndRotation(shown_.position, shown_.rotation);
    if (Camera* lens = lens_.get()) lens->fieldOfView = shown_.fieldOfView;
}

// ---- Registry ---------------------------------------------------------------------------------

VirtualCameraRegistry::~VirtualCameraRegistry() {
    // Clears the back pointers so that cameras destroyed later do not call into a registry that is
    // gone.
    for (VirtualCamera* c : cameras_) c->registry_ = nullptr;
    cameras_.Clear();
}

void VirtualCameraRegistry::Add(VirtualCamera& camera) {
    // Keeps a camera in at most one registry and listed once: a repeated Add is ignored, and
    // joining another registry leaves the old one first.
    if (camera.registry_ == this) return;
    if (camera.registry_) camera.registry_->Remove(camera);
    camera.registry_ = this;
    cameras_.Add(camera);
}

void VirtualCameraRegistry::Remove(VirtualCamera& camera) {
    if (camera.registry_ != this) return;
    cameras_.Remove(camera);
    camera.registry_ = nullptr;
}

}  // namespace kh
