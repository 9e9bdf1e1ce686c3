// A prop that turns about the vertical by a curve over time (a fan, a carousel, a sign).
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/world/AnimationCurve.h"

namespace kh {

// Each frame it turns by the curve's value in degrees at `time` x `speed`; it stays level, whatever
// tilt it was given.
class Rotator : public Script {
public:
    AnimationCurve curve;
    float speed = 0;
    float time = 0;

    void OnFrame() override;

    static void Reflect(TypeBuilder<Rotator>& t) {
        t.field("curve", &Rotator::curve).field("speed", &Rotator::speed).field("time", &Rotator::time);
    }
};

}  // namespace kh
