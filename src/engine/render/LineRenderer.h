// A ribbon through a list of points, coloured and widened from its start to its end; the window draws it.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class LineRendererRegistry;

// View: the ribbon turns to face the camera. TransformZ: it lies flat in the object's XY plane.
enum class LineAlignment : int32_t { View = 0, TransformZ = 1 };
// How the texture coordinate runs along the line: once over its length, or once per world unit.
enum class LineTextureMode : int32_t { Stretch = 0, Tile = 1 };

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: positions are in the object's own space
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    LineAlignment alignment = LineAlignment::View;
    LineTextureMode textureMode = LineTextureMode::Stretch;
    float alpha = 1;  // the material's "_Alpha": multiplies both colours' alpha

    LineRenderer() = default;
    LineRenderer(const LineRenderer& other)
        : Component(other),
          positions(other.positions),
          useWorldSpace(other.useWorldSpace),
          startWidth(other.startWidth),
          endWidth(other.endWidth),
          startColor(other.startColor),
          endColor(other.endColor),
          alignment(other.alignment),
          textureMode(other.textureMode),
          alpha(other.alpha),
          floats_(other.floats_) {}
    ~LineRenderer() override;

    void OnEnable() override;
    void OnDisable() override;

    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    int positionCount() const { return static_cast<int>(positions.size()); }

    // Named material floats. "_Alpha" is the `alpha` field; others are kept for materials that read them.
    void SetFloat(const std::string& name, float value);
    // 0 for a name never set.
    float GetFloat(const std::string& name) const;

    static void Reflect(TypeBuilder<LineRenderer>& t) {
        t.field("positions", &LineRenderer::positions)
            .field("useWorldSpace", &LineRenderer::useWorldSpace)
            .field("startWidth", &LineRenderer::startWidth)
            .field("endWidth", &LineRenderer::endWidth)
            .field("startColor", &LineRenderer::startColor)
            .field("endColor", &LineRenderer::endColor)
            .field("alignment", &LineRenderer::alignment)
            .field("textureMode", &LineRenderer::textureMode)
            .field("alpha", &LineRenderer::alpha);
    }

private:
    friend class LineRendererRegistry;
    std::vector<std::pair<std::string, float>> floats_;
    LineRendererRegistry* registry_ = nullptr;
    int32_t slot_ = -1;
};

// An engine service: the enabled line renderers, kept by their enable and disable, for whoever draws them.
class LineRendererRegistry {
public:
    explicit LineRendererRegistry(Engine&) {}
    LineRendererRegistry(const LineRendererRegistry&) = delete;
    LineRendererRegistry& operator=(const LineRendererRegistry&) = delete;
    ~LineRendererRegistry();

    // In no particular order: removing one moves the last into its place.
    const std::vector<LineRenderer*>& lines() const { return lines_.items(); }

    void Add(LineRenderer& line);
    void Remove(LineRenderer& line);

private:
    ComponentList<LineRenderer, &LineRenderer::slot_> lines_{64};
};

}  // namespace kh
