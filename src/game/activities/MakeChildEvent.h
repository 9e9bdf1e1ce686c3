// Carry zone: a tagged object entering the trigger rides along as a child of this object until it leaves.
#pragma once
#include "game/activities/TriggerZone.h"

namespace kh {

class MakeChildEvent : public TriggerZone {
public:
    // Each listed tag the other object carries reparents it (world pose kept) and runs the list.
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Reflect(TypeBuilder<MakeChildEvent>& t) { ReflectZone(t); }

private:
    void Relay(Collider& other, bool entering);
};

}  // namespace kh
