// Head look-at weight, eased in and out over half a second.
#include "game/core/LookAtIKHandler.h"

#include <cmath>


namespace kh {

void LookAtIKHandler::OnStart() {
    LIK = Ref<LookAtIK>(object().GetComponent<LookAtIK>());
    if (!camera) camera = Ref<SceneObject>(engine().FindWithTag("MainCamera"));
    if (LookAtIK* lik = LIK.get(); lik && !lik->target) lik->target = camera;
    m_Rigidbody = Ref<Rigidbody>(object().GetComponentInParent<Rigidbody>(true));
}

void LookAtIKHandler::TickUpdate() {
    if (SceneObject* cam = camera.get()) {
        const Vec3 toCamera = cam->transform().position() - transform().position();
        const float len = glm::length(toCamera);
        const Vec3 fwd = transform().forward();
        float angle = 0;
        if (len > 1e-6f) angle = glm::degrees(std::acos(std::clamp(glm::dot(fwd, toCamera / len), -1.0f, 1.0f)));
        look = angle >= viewAngle * 0.5f;
    } else {
        look = false;
    }
    float target = look ? 1.0f : 0.0f;
    if (Rigidbody* rb = m_Rigidbody.get(); rb && glm::length(rb->velocity()) > 0.1f) {
        target = 0;
        look = false;
    }
    const float step = 2.0f * engine().time().deltaTime;
    w = std::abs(target - w) <= step ? target : w + (target > w ? step : -step);
    if (LookAtIK* lik = LIK.get()) lik->weight = w;
}

}  // namespace kh
