// Head look-at weight, eased in and out over half a second.
#include "game/core/LookAtIKHandler.h"

#include <cmath>

namespace kh {

// Eases a look-at weight between 0 and 1 and passes it to the look-at component found at start.
// Start fills only an empty camera or target, so references already set are kept. Each tick picks
// a goal from the camera's angle, lets movement override it, then steps the weight toward it.
void LookAtIKHandler::OnStart() {
    lookAt_ = Ref<LookAtIK>(object().GetComponent<LookAtIK>());
    if (!camera) camera = Ref<SceneObject>(engine().FindWithTag("MainCamera"));
    if (LookAtIK* lookAt = lookAt_.get(); lookAt && !lookAt->target) lookAt->target = camera;
    m_Rigidbody = Ref<Rigidbody>(object().GetComponentInParent<Rigidbody>(true));
}

void LookAtIKHandler::TickUpdate() {
    if (SceneObject* view = camera.get()) {
        const Vec3 toCamera = view->transform().position() - transform().position();
        const float distance = glm::length(toCamera);
        const Vec3 forward = transform().forward();
        float angle = 0;
        // With no distance there is no direction to divide out, so the angle stays 0.
        if (distance > 1e-6f)
            angle = glm::degrees(std::acos(std::clamp(glm::dot(forward, toCamera / distance), -1.0f, 1.0f)));
        looking_ = angle >= viewAngle * 0.5f;
    } else {
        looking_ = false;
    }
    float target = looking_ ? 1.0f : 0.0f;
    // Moving faster than 0.1 overrides the angle test, and the weight then eases out rather than
    // dropping at once.
    if (Rigidbody* body = m_Rigidbody.get(); body && glm::length(body->velocity()) > 0.1f) {
        target = 0;
        looking_ = false;
    }
    const float step = 2.0f * engine().time().deltaTime;
    // Within one step the weight lands exactly on the goal instead of swinging around it: at 0.02
    // s the step is 0.04, so 0.98 goes straight to 1.
    weight_ = std::abs(target - weight_) <= step ? target : weight_ + (target > weight_ ? step : -step);
    if (LookAtIK* lookAt = lookAt_.get()) lookAt->weight = weight_;
}

}  // namespace kh
