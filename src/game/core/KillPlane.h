// Catches whatever falls out of the world: a watched object that drops below the plane is put
// back on the last safe ground it stood on, at rest, behind a short fade.
#pragma once
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class KillPlane : public Script {
public:
    float Height = -10;                     // world height below which a watched object has fallen out
    std::vector<Ref<SceneObject>> Targets;  // the watched objects: the player, the car
    LayerMask GroundMask = kAllLayers;      // what counts as ground
    float EdgeMargin = 0.5f;                // safe ground reaches at least this far on every side
    float CheckInterval = 0.25f;            // seconds between safe-spot checks
    float FadeSpeed = 2;                    // alpha per second of the fade back; 0: no fade

    void OnStart() override;
    void OnPhysicsStep() override;
    // Puts target `index` back on its last safe spot, at rest.
    void PutBack(int index);
    // Whether `o` stands on ground wide enough to be put back to, as the checks see it.
    bool OnSafeGround(const SceneObject& o, const Rigidbody* body);
    int putBackCount() const { return putBacks_; }

    static void Reflect(TypeBuilder<KillPlane>& t) {
        t.field("Height", &KillPlane::Height)
            .field("Targets", &KillPlane::Targets)
            .field("GroundMask", &KillPlane::GroundMask)
            .field("EdgeMargin", &KillPlane::EdgeMargin)
            .field("CheckInterval", &KillPlane::CheckInterval)
            .field("FadeSpeed", &KillPlane::FadeSpeed)
            .op("PutBack", &KillPlane::PutBack);
    }

private:
    struct SafeSpot {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        bool known = false;
        Ref<Rigidbody> body;  // the target's, looked up once
    };
    void Watch();  // one spot per target, new targets starting where they stand
    PhysicsWorld* physics_ = nullptr;
    std::vector<SafeSpot> spots_;  // one per target
    float untilCheck_ = 0;
    int putBacks_ = 0;
};

}  // namespace kh
