// The vertices of the world's effects, built each frame: line renderers as ribbons, particles as quads, and
// before them the contact shadows as discs.
#pragma once
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/ContactShadows.h"

namespace kh {

class LineRenderer;
class LineRendererRegistry;
class ParticleSystemRegistry;
class ViewFrustum;

class EffectGeometry {
public:
    struct Vertex {
        float x, y, z, u, v;
        float r, g, b, a;
    };

    EffectGeometry() = default;
    EffectGeometry(const EffectGeometry&) = delete;
    EffectGeometry& operator=(const EffectGeometry&) = delete;
    ~EffectGeometry();

    // Needs the GL context current: the vertex array and buffer the effects stream through.
    void Init();

    // Every active line as a triangle strip, then every active particle as two triangles, all
    // in world space. Lines face `cameraPos` (or their own plane); particles face the camera.
    void Build(const LineRendererRegistry& lines, const ParticleSystemRegistry& particles, const Vec3& cameraPos,
               const Quat& cameraRot);

    // Instead: each contact shadow in view as two triangles lying on the ground, black with its
    // strength as alpha and UVs across the disc.
    void BuildShadows(const std::vector<ContactShadows::Blob>& blobs, const ViewFrustum& frustum);

    bool empty() const { return vertices_.empty(); }
    // Each line's strip: first vertex, vertex count.
    const std::vector<std::pair<int, int>>& strips() const { return strips_; }
    // The lines' vertices come first; the particles' triangles follow from here to vertexCount().
    size_t lineVertexCount() const { return lineVertices_; }
    size_t vertexCount() const { return vertices_.size(); }

    // Binds the vertex array and streams what Build made into its buffer.
    void Upload() const;

private:
    void AddLine(const LineRenderer& line, const Vec3& cameraPos);

    unsigned vao_ = 0, vbo_ = 0;
    // Kept from frame to frame so building does not allocate: the vertices, each line's strip,
    // and one line's points in world space with their distances along it.
    std::vector<Vertex> vertices_;
    std::vector<std::pair<int, int>> strips_;
    std::vector<Vec3> linePoints_;
    std::vector<float> lineDistances_;
    size_t lineVertices_ = 0;
};

}  // namespace kh
