// Posing a face's mouth and eyes.
#include "game/world/Face.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kh {

namespace {
// A shut eye stays a thin line rather than vanishing into the head.
constexpr float kShutEyeHeight = 0.12f;
}  // namespace

void Face::SetSmile(float amount) {
    if (!std::isfinite(amount)) {
        log().Error("Face '" + object().Path() + "': smile " + std::to_string(amount) + " is not a number; kept");
        return;
    }
    Smile = amount;
    Apply();
}

void Face::SetEyesOpen(float amount) {
    if (!std::isfinite(amount)) {
        log().Error("Face '" + object().Path() + "': eyes open " + std::to_string(amount) + " is not a number; kept");
        return;
    }
    EyesOpen = amount;
    Apply();
}

void Face::Bind() {
    if (bound_) return;
    bound_ = true;
    if (SceneObject* left = MouthLeft.get()) {
        mouthLeftBase_ = left->transform().localRotation();
        hadMouthLeft_ = true;
    }
    if (SceneObject* right = MouthRight.get()) {
        mouthRightBase_ = right->transform().localRotation();
        hadMouthRight_ = true;
    }
    eyeBase_.clear();
    hadEye_.clear();
    for (const auto& eye : Eyes) {
        SceneObject* e = eye.get();
        eyeBase_.push_back(e ? e->transform().localScale() : Vec3(1));
        hadEye_.push_back(e != nullptr);
    }
}

void Face::ReportGone(const char* part) {
    log().Warning("Face '" + object().Path() + "': its " + part + " is gone; posed the rest");
}

void Face::Apply() {
    Bind();
    // Content can carry anything; out-of-range values are held to the range the parts can show.
    const float smile = std::isfinite(Smile) ? std::clamp(Smile, -1.0f, 1.0f) : 0.0f;
    const float open = std::isfinite(EyesOpen) ? std::clamp(EyesOpen, 0.0f, 1.0f) : 1.0f;
    const float angle = glm::radians((std::isfinite(SmileAngle) ? SmileAngle : 0.0f) * smile);
    // Turning about +z lifts whatever lies toward +x: the right half turns forwards, the left back.
    if (SceneObject* left = MouthLeft.get())
        left->transform().SetLocalRotation(mouthLeftBase_ * glm::angleAxis(-angle, Vec3(0, 0, 1)));
    else if (hadMouthLeft_) ReportGone("left mouth half");
    if (SceneObject* right = MouthRight.get())
        right->transform().SetLocalRotation(mouthRightBase_ * glm::angleAxis(angle, Vec3(0, 0, 1)));
    else if (hadMouthRight_) ReportGone("right mouth half");
    const float height = kShutEyeHeight + (1 - kShutEyeHeight) * open;
    // The list is the one bound at start; slots added later are not posed.
    for (size_t i = 0; i < Eyes.size() && i < eyeBase_.size(); ++i) {
        if (SceneObject* eye = Eyes[i].get()) {
            const Vec3 base = eyeBase_[i];
            eye->transform().SetLocalScale(Vec3(base.x, base.y * height, base.z));
        } else if (hadEye_[i]) {
            ReportGone("eye");
        }
    }
}

}  // namespace kh
