// Copying a ribbon material onto a line renderer.
#include "game/world/LineMaterial.h"

#include "engine/render/LineRenderer.h"

namespace kh {

void LineMaterial::ApplyTo(LineRenderer& line) const {
    line.startColor = color;
    line.endColor = color;
    line.alpha = _Alpha;
}

}  // namespace kh
