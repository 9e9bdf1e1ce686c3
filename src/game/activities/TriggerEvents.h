// A trigger zone that runs its lists when a collider with one of its tags enters or leaves.
#pragma once
#include "game/activities/TriggerZone.h"

namespace kh {

class TriggerEvents : public TriggerZone {
public:
    // Once per listed tag the collider carries (a tag listed twice runs twice).
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Reflect(TypeBuilder<TriggerEvents>& t) { ReflectZone(t); }
};

}  // namespace kh
