// The player-facing prop.
#include "game/world/HouseLookAt.h"

namespace kh {

void HouseLookAt::OnStart() { Target = Ref<SceneObject>(engine().FindWithTag("Player")); }

void HouseLookAt::OnFrame() {
    SceneObject* target = Target.get();
    if (!target) return;
    Transform& t = object().transform();
    const Vec3 to = target->transform().position() - t.position();
    if (glm::length(to) < 1e-6f) return;  // standing on it: no direction to face
    t.LookAt(target->transform().position());
}

}  // namespace kh
