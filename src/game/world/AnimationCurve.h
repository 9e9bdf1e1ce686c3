// A curve of keyed values over time, read with straight lines between keys, for props that animate by a curve.
#pragma once
#include <vector>

#include "engine/reflect/TypeRegistry.h"

namespace kh {

struct CurveKey {
    float time = 0;
    float value = 0;
    static void Reflect(TypeBuilder<CurveKey>& t) { t.field("time", &CurveKey::time).field("value", &CurveKey::value); }
};

// Keys in time order. Before the first key the curve holds its value, after the last likewise; no
// keys at all reads 0.
struct AnimationCurve {
    std::vector<CurveKey> keys;

    float Evaluate(float time) const;
    static void Reflect(TypeBuilder<AnimationCurve>& t) { t.field("keys", &AnimationCurve::keys); }
};

}  // namespace kh
