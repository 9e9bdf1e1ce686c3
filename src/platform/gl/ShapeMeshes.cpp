// Building the primitive shapes' vertices and indices, and their GL buffers.
#include "platform/gl/ShapeMeshes.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/PrimitiveMesh.h"

namespace kh {

namespace {

// Generates the five primitive shapes in code and uploads each, at each detail level, to its own
// vertex array and buffers. Build fills a fresh MeshData through one of the Add functions, copies
// it to GL, then measures its bounding radius from the same vertices. The Add functions append,
// offsetting their indices by the vertices already there, except the plane, which numbers from
// zero. The destructor frees the GL objects.
struct MeshData {
    std::vector<float> vertices;  // position, normal
    std::vector<uint16_t> indices;
    void Vertex(Vec3 p, Vec3 n) { vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }
    uint16_t count() const { return static_cast<uint16_t>(vertices.size() / 6); }
};

// A unit cube as six separate quads, 24 vertices in all: corners are not shared, since each face
// needs its own flat normal. a and b span the face; a is y except on the top and bottom, where y
// is parallel to n and the cross product would be zero.
void AddBox(MeshData& m) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 a = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 b = glm::cross(n, a);
        const uint16_t base = m.count();
        m.Vertex(0.5f * (n - a - b), n);
        m.Vertex(0.5f * (n + a - b), n);
        m.Vertex(0.5f * (n + a + b), n);
        m.Vertex(0.5f * (n - a + b), n);
        m.indices.insert(m.indices.end(),
                         {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
}

// Rings of latitude from the top pole to the bottom; `stretch` moves the upper half up and the
// lower half down by that much, which turns a sphere into a capsule.
void AddRoundShape(MeshData& m, float radius, float stretch, int slices, int stacks) {
    // The middle ring goes in twice, once at each offset, so 16 stacks give 18 rings. With stretch
    // 0.5 a straight wall one unit high joins the pair; with 0 they coincide and the band between
    // has no area.
    std::vector<std::pair<float, float>> rings;  // latitude angle, y offset
    for (int j = 0; j <= stacks / 2; ++j) rings.push_back({glm::pi<float>() * j / stacks, stretch});
    for (int j = stacks / 2; j <= stacks; ++j) rings.push_back({glm::pi<float>() * j / stacks, -stretch});
    const uint16_t base = m.count();
    for (const auto& [phi, offset] : rings)
        for (int i = 0; i <= slices; ++i) {
            const float theta = 2 * glm::pi<float>() * i / slices;
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.Vertex(n * radius + Vec3(0, offset, 0), n);
        }
    // Each ring repeats its first vertex at the end, so i + 1 needs no wrapping on the last slice.
    // The finest sphere has 18 * 25 = 450 vertices, well within uint16_t.
    const int rowLength = slices + 1;
    for (int r = 0; r + 1 < static_cast<int>(rings.size()); ++r)
        for (int i = 0; i < slices; ++i) {
            const auto a = static_cast<uint16_t>(base + r * rowLength + i);
            const auto b = static_cast<uint16_t>(a + rowLength);
            m.indices.insert(m.indices.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
        }
}

// Radius 0.5, y from -1 to 1. Side vertices alternate top and bottom, so slice i starts at 2 * i;
// the caps add their own vertices because their normals point along y.
void AddCylinder(MeshData& m, int slices) {
    const uint16_t side = m.count();
    for (int i = 0; i <= slices; ++i) {
        const float t = 2 * glm::pi<float>() * i / slices;
        const Vec3 n(std::cos(t), 0, std::sin(t));
        m.Vertex(n * 0.5f + Vec3(0, 1, 0), n);
        m.Vertex(n * 0.5f - Vec3(0, 1, 0), n);
    }
    for (int i = 0; i < slices; ++i) {
        const auto a = static_cast<uint16_t>(side + 2 * i);
        m.indices.insert(m.indices.end(),
                         {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 2), uint16_t(a + 1), uint16_t(a + 3)});
    }
    for (float y : {1.0f, -1.0f}) {
        const Vec3 n(0, y, 0);
        const uint16_t centre = m.count();
        m.Vertex(Vec3(0, y, 0), n);
        for (int i = 0; i <= slices; ++i) {
            const float t = 2 * glm::pi<float>() * i / slices;
            m.Vertex(Vec3(std::cos(t) * 0.5f, y, std::sin(t) * 0.5f), n);
        }
        for (int i = 0; i < slices; ++i)
            m.indices.insert(m.indices.end(), {centre, uint16_t(centre + 1 + i), uint16_t(centre + 2 + i)});
    }
}

// The fixed indices 0 to 3 are right only in an empty mesh, which Build provides.
void AddPlane(MeshData& m) {
    const Vec3 n(0, 1, 0);
    m.Vertex({-5, 0, -5}, n);
    m.Vertex({5, 0, -5}, n);
    m.Vertex({5, 0, 5}, n);
    m.Vertex({-5, 0, 5}, n);
    m.indices.insert(m.indices.end(), {0, 1, 2, 0, 2, 3});
}

// Slices round and stacks from pole to pole (even) at each detail level, fine to coarse.
constexpr int kSlicesAt[kMeshDetailLevels] = {24, 12, 8};
// An even count puts ring stacks / 2 on the equator: 6 gives ring 3 at 90 degrees, while 5 would
// split the shape at 72.
constexpr int kStacksAt[kMeshDetailLevels] = {16, 8, 6};

}  // namespace

// Needs the GL context still current. Deleting name 0 is ignored by GL, so meshes that were not
// built do no harm.
ShapeMeshes::~ShapeMeshes() {
    for (auto& levels : shapes_)
        for (auto& s : levels) {
            glDeleteVertexArrays(1, &s.vao);
            glDeleteBuffers(1, &s.vbo);
            glDeleteBuffers(1, &s.ibo);
        }
}

void ShapeMeshes::Build() {
    for (int s = 0; s < kShapeCount; ++s)
        for (int d = 0; d < kMeshDetailLevels; ++d) {
            MeshData m;
            switch (static_cast<PrimitiveShape>(s)) {
                case PrimitiveShape::Box: AddBox(m); break;
                case PrimitiveShape::Sphere: AddRoundShape(m, 0.5f, 0, kSlicesAt[d], kStacksAt[d]); break;
                case PrimitiveShape::Capsule: AddRoundShape(m, 0.5f, 0.5f, kSlicesAt[d], kStacksAt[d]); break;
                case PrimitiveShape::Cylinder: AddCylinder(m, kSlicesAt[d]); break;
                case PrimitiveShape::Plane: AddPlane(m); break;
            }
            Mesh& g = shapes_[s][d];
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(float)), m.vertices.data(),
                         GL_STATIC_DRAW);
            // The vertex array records this binding, so it must be made while g.vao is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint16_t)),
                         m.indices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            // Six floats a vertex: position at byte 0, normal at byte 12, stride 24. A shader
            // drawing these meshes must read them at locations 0 and 1.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                  reinterpret_cast<void*>(3 * sizeof(float)));
            glBindVertexArray(0);
            g.indexCount = static_cast<int>(m.indices.size());
            // The farthest vertex from the origin: about 0.866 for the box and 1.118 for the
            // cylinder.
            for (size_t v = 0; v < m.vertices.size(); v += 6)
                g.boundingRadius = std::max(g.boundingRadius,
                                            glm::length(Vec3(m.vertices[v], m.vertices[v + 1], m.vertices[v + 2])));
        }
}

}  // namespace kh
