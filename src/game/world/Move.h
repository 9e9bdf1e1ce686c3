// A prop that drifts by a fixed amount every rendered frame (clouds, a toy boat).
#pragma once
#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// The step is per frame, not per second: at 30 frames a second the prop covers half the ground it
// covers at 60.
class Move : public Script {
public:
    static constexpr float kStep = 0.02f;
    Vec3 motion{0, 0, 1};

    void OnFrame() override;

    static void Reflect(TypeBuilder<Move>& t) { t.field("motion", &Move::motion); }
};

}  // namespace kh
