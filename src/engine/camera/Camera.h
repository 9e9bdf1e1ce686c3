// The real camera's lens: field of view, clip planes and how far each layer is drawn.
#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace kh {

class Camera : public Component {
public:
    static constexpr int kLayers = 32;

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 500;
    Color backgroundColor{0.55f, 0.75f, 0.92f, 1};
    // Per layer: objects farther than this are not drawn; 0 draws them up to the far plane.
    std::vector<float> layerCullDistances = std::vector<float>(kLayers, 0.0f);

    // How far objects on `layer` are drawn.
    float CullDistance(int layer) const {
        if (layer < 0 || layer >= static_cast<int>(layerCullDistances.size())) return farClipPlane;
        const float cullDistance = layerCullDistances[static_cast<size_t>(layer)];
        return cullDistance > 0 ? std::min(cullDistance, farClipPlane) : farClipPlane;
    }

    static void Reflect(TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("layerCullDistances", &Camera::layerCullDistances);
    }
};

}  // namespace kh
