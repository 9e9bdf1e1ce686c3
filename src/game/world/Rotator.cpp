// The turning prop.
#include "game/world/Rotator.h"

#include <cmath>

namespace kh {

void Rotator::OnFrame() {
    time += engine().time().deltaTime;
    const float turn = curve.Evaluate(time * speed);
    Transform& t = object().transform();
    const Vec3 f = t.forward();
    // The heading from the forward axis, so a prop tilted in scene data comes out level.
    const float yaw = (f.x == 0 && f.z == 0) ? 0.0f : glm::degrees(std::atan2(f.x, f.z));
    t.SetRotation(glm::angleAxis(glm::radians(yaw + turn), kUp));
}

}  // namespace kh
