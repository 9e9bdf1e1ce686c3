// Reading a keyed curve.
#include "game/world/AnimationCurve.h"

#include <cmath>

namespace kh {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty() || !std::isfinite(time)) return keys.empty() ? 0.0f : keys.front().value;
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const CurveKey& a = keys[i - 1];
        const CurveKey& b = keys[i];
        if (time > b.time) continue;
        const float span = b.time - a.time;
        // Keys out of order or at one time: take the later one rather than divide by nothing.
        if (!(span > 0)) return b.value;
        return a.value + (b.value - a.value) * ((time - a.time) / span);
    }
    return keys.back().value;
}

}  // namespace kh
