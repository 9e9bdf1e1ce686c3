// Line ribbons and particle quads for the effects pass.
#include "platform/gl/EffectGeometry.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ViewFrustum.h"
#include "engine/scene/SceneObject.h"

namespace kh {

// Builds vertices on the CPU for line ribbons, camera-facing particle quads and flat contact
// shadows, and sends them to a single vertex buffer. Init must run before Upload, and both, like
// the destructor, need the GL context current. Build and BuildShadows clear and refill the same
// lists, so the result of one has to be uploaded before the other runs. Build puts ribbons first,
// and lineVertices_ marks where the particle triangles begin.
EffectGeometry::~EffectGeometry() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

void EffectGeometry::Init() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // Each glVertexAttribPointer call records the buffer bound at that moment, so vbo_ must be
    // bound before them. Locations 0, 1 and 2 are position, texture coordinate and colour, and the
    // shader's inputs have to match.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    vertices_.reserve(6 * 1024);
    strips_.reserve(64);
    linePoints_.reserve(256);
    lineDistances_.reserve(256);
}

void EffectGeometry::AddLine(const LineRenderer& line, const Vec3& cameraPos) {
    const size_t n = line.positions.size();
    // A single point has no direction, and n - 1 is a divisor below.
    if (n < 2) return;
    const Transform& t = line.object().transform();
    const Mat4 toWorld = t.localToWorld();
    linePoints_.clear();
    lineDistances_.clear();
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = line.positions[i];
        // Local points are moved to world space first, so lengths and widths are measured in world
        // units whatever the object's scale.
        linePoints_.push_back(line.useWorldSpace ? p : Vec3(toWorld * Vec4(p, 1)));
        if (i > 0) total += glm::length(linePoints_[i] - linePoints_[i - 1]);
        lineDistances_.push_back(total);
    }
    const Vec3 planeNormal = t.rotation() * Vec3(0, 0, 1);
    const Color c0 = line.startColor, c1 = line.endColor;
    const int first = static_cast<int>(vertices_.size());
    // Starting values for a line whose first points give no usable direction; later points fall
    // back on the last good ones.
    Vec3 tangent(1, 0, 0), side(0, 1, 0);
    for (size_t i = 0; i < n; ++i) {
        // The tangent through the neighbours keeps the ribbon's width even at a bend.
        const Vec3 d = linePoints_[std::min(i + 1, n - 1)] - linePoints_[i > 0 ? i - 1 : 0];
        // Coinciding neighbours keep the previous tangent, because normalizing a zero vector gives
        // NaN.
        if (glm::length(d) > 1e-6f) tangent = glm::normalize(d);
        const Vec3 facing = line.alignment == LineAlignment::TransformZ ? planeNormal : cameraPos - linePoints_[i];
        const Vec3 s = glm::cross(facing, tangent);
        if (glm::length(s) > 1e-6f) side = glm::normalize(s);  // else the last good side
        // The share of the length covered so far: distances 0, 3 and 4 give 0, 0.75 and 1. If all
        // points coincide the total is 0, and the index is used instead to avoid dividing by it.
        const float f = total > 0 ? lineDistances_[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
        const float halfWidth = 0.5f * glm::mix(line.startWidth, line.endWidth, f);
        // Tiled, the texture coordinate grows by 1 per world unit; otherwise it runs from 0 to 1
        // over the whole line.
        const float u = line.textureMode == LineTextureMode::Tile ? lineDistances_[i] : f;
        const float r = glm::mix(c0.r, c1.r, f), g = glm::mix(c0.g, c1.g, f), b = glm::mix(c0.b, c1.b, f);
        const float a = glm::mix(c0.a, c1.a, f) * line.alpha;
        const Vec3 top = linePoints_[i] + side * halfWidth, bottom = linePoints_[i] - side * halfWidth;
        // Top then bottom at each point gives the zigzag order of a triangle strip.
        vertices_.push_back({top.x, top.y, top.z, u, 1, r, g, b, a});
        vertices_.push_back({bottom.x, bottom.y, bottom.z, u, 0, r, g, b, a});
    }
    // Each ribbon is its own range of 2n vertices, so that one line's end is not joined to the
    // next one's start.
    strips_.push_back({first, static_cast<int>(vertices_.size()) - first});
}

void EffectGeometry::Build(const LineRendererRegistry& lines, const ParticleSystemRegistry& particles,
                           const Vec3& cameraPos, const Quat& cameraRot) {
    vertices_.clear();
    strips_.clear();
    for (const LineRenderer* l : lines.lines())
        if (l->object().activeInHierarchy()) AddLine(*l, cameraPos);
    lineVertices_ = vertices_.size();

    // Particles face the camera: quads in the camera's own right and up.
    const Vec3 right = cameraRot * Vec3(1, 0, 0), up = cameraRot * Vec3(0, 1, 0);
    for (const ParticleSystem* s : particles.systems()) {
        if (!s->object().activeInHierarchy()) continue;
        const auto& all = s->particles();
        for (int i = 0; i < s->particleCount(); ++i) {
            const Particle& p = all[static_cast<size_t>(i)];
            const Color c = s->ColorOf(p);
            const float half = 0.5f * s->SizeOf(p);
            const Vec3 hr = right * half, hu = up * half;
            const Vec3 a = p.position - hr - hu, b = p.position + hr - hu, d = p.position + hr + hu,
                       e = p.position - hr + hu;
            const Vertex va{a.x, a.y, a.z, 0, 0, c.r, c.g, c.b, c.a}, vb{b.x, b.y, b.z, 1, 0, c.r, c.g, c.b, c.a};
            const Vertex vd{d.x, d.y, d.z, 1, 1, c.r, c.g, c.b, c.a}, ve{e.x, e.y, e.z, 0, 1, c.r, c.g, c.b, c.a};
            // Two triangles share the diagonal from a to d, six vertices per quad with no index
            // buffer.
            vertices_.insert(vertices_.end(), {va, vb, vd, va, vd, ve});
        }
    }
}

void EffectGeometry::BuildShadows(const std::vector<ContactShadows::Blob>& blobs, const ViewFrustum& frustum) {
    vertices_.clear();
    strips_.clear();
    // There are no ribbons in this pass, so the loose triangles start at vertex 0.
    lineVertices_ = 0;
    // A cool dark rather than black, as under a blue sky.
    constexpr float r = 0.05f, g = 0.07f, b = 0.16f;
    for (const ContactShadows::Blob& s : blobs) {
        // The radius has to reach the corners: with both half sizes 1 a corner lies about 1.414
        // away, just inside 1.42.
        if (!frustum.MayShow(s.centre, std::max(s.halfX, s.halfZ) * 1.42f)) continue;
        const float x0 = s.centre.x - s.halfX, x1 = s.centre.x + s.halfX;
        // All four corners share the centre's height, so the quad lies level.
        const float z0 = s.centre.z - s.halfZ, z1 = s.centre.z + s.halfZ, y = s.centre.y, a = s.strength;
        const Vertex va{x0, y, z0, 0, 0, r, g, b, a}, vb{x1, y, z0, 1, 0, r, g, b, a};
        const Vertex vd{x1, y, z1, 1, 1, r, g, b, a}, ve{x0, y, z1, 0, 1, r, g, b, a};
        vertices_.insert(vertices_.end(), {va, vb, vd, va, vd, ve});
    }
}

void EffectGeometry::Upload() const {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The buffer is given a new store of exactly this size each time, so the vertex count may
    // change freely between calls. The vertex array and buffer stay bound afterwards.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
}

}  // namespace kh
