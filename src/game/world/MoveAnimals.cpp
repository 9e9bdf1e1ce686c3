// The walking animal.
#include "game/world/MoveAnimals.h"

#include <algorithm>

namespace kh {

// Each frame steps the animal toward `destination`, which may move meanwhile, and switches its
// animator off once it has arrived.
void MoveAnimals::OnStart() { m_Anim = Ref<Animator>(object().GetComponent<Animator>()); }

void MoveAnimals::OnFrame() {
    SceneObject* spot = destination.get();
    if (!spot) return;
    Transform& t = object().transform();
    const Vec3 to = spot->transform().position() - t.position();
    const float distance = glm::length(to);
    if (distance >= kArrived) {
        // Capped at the remaining distance to prevent overshoot: speed 2 over 0.02 s gives 0.04.
        const float step = std::min(distance, std::max(0.0f, movementSpeed) * engine().time().deltaTime);
        t.SetPosition(t.position() + to * (step / distance));
    } else if (Animator* anim = m_Anim.get()) {
        anim->SetEnabled(false);
    }
}

}  // namespace kh
