// Triangles for the navigation mesh from the scene's static colliders.
#include "engine/nav/NavGeometry.h"

#include "engine/physics/Colliders.h"
#include "engine/scene/Engine.h"

namespace kh {

int NavGeometry::AddVertex(const Vec3& v) {
    vertices.push_back(v.x);
    vertices.push_back(v.y);
    vertices.push_back(v.z);
    return static_cast<int>(vertices.size() / 3) - 1;
}

void NavGeometry::AddBox(const Mat4& toWorld, const Vec3& center, const Vec3& size) {
    const Vec3 h = size * 0.5f;
    int base = -1;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        const int index = AddVertex(Vec3(toWorld * Vec4(local, 1)));
        if (i == 0) base = index;
    }
    // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z; each face wound so its outside is counter-clockwise.
    static constexpr int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3},   // top (+y)
                                          {0, 1, 5}, {0, 5, 4},   // bottom
                                          {1, 3, 7}, {1, 7, 5},   // +x
                                          {0, 4, 6}, {0, 6, 2},   // -x
                                          {4, 5, 7}, {4, 7, 6},   // +z
                                          {0, 2, 3}, {0, 3, 1}};  // -z
    // A mirrored transform turns every face inside out; Recast only cares about the slope, which a
    // flipped winding would read as a downward normal, so keep the outside up.
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0;
    for (const auto& f : kFaces) {
        triangles.push_back(base + f[0]);
        triangles.push_back(base + (mirrored ? f[2] : f[1]));
        triangles.push_back(base + (mirrored ? f[1] : f[2]));
    }
}

int NavGeometry::AddMesh(const Mat4& toWorld, const std::vector<Vec3>& localVertices,
                         const std::vector<int>& localTriangles) {
    const int base = static_cast<int>(vertices.size() / 3);
    const int count = static_cast<int>(localVertices.size());
    for (const Vec3& v : localVertices) AddVertex(Vec3(toWorld * Vec4(v, 1)));
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0;
    int skipped = 0;
    for (size_t t = 0; t + 2 < localTriangles.size(); t += 3) {
        const int a = localTriangles[t], b = localTriangles[t + 1], c = localTriangles[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++skipped;
            continue;
        }
        triangles.push_back(base + a);
        triangles.push_back(base + (mirrored ? c : b));
        triangles.push_back(base + (mirrored ? b : c));
    }
    return skipped;
}

NavGeometry NavGeometry::FromScene(Engine& engine, LayerMask layers) {
    NavGeometry out;
    for (Collider* c : engine.FindObjectsOfType<Collider>()) {
        if (!c->enabled() || c->isTrigger()) continue;
        const SceneObject& o = c->object();
        if (!(layers.bits & LayerBit(o.layer).bits)) continue;
        if (c->attachedRigidbody()) continue;  // moving things never shape the floor
        const Mat4 toWorld = o.transform().localToWorld();
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            out.AddBox(toWorld, box->center(), box->size());
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            out.AddBox(toWorld, sphere->center(), Vec3(sphere->radius() * 2));
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
            Vec3 size(capsule->radius() * 2);
            size[capsule->direction()] = std::max(capsule->height(), capsule->radius() * 2);
            out.AddBox(toWorld, capsule->center(), size);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
            const std::vector<Vec3>* verts = nullptr;
            const std::vector<int>* tris = nullptr;
            if (!mesh->LocalMesh(verts, tris)) continue;  // the collider logged its own bad mesh
            if (const int skipped = out.AddMesh(toWorld, *verts, *tris))
                engine.log().Error("Navigation: MeshCollider on '" + o.Path() + "' has " + std::to_string(skipped) +
                                   " triangles with an index out of range; skipped them");
        }
    }
    return out;
}

}  // namespace kh
