// World-space triangles the navigation mesh is built from, gathered from static colliders.
#pragma once
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/LayerMask.h"

namespace kh {

class Engine;
class Log;

class NavGeometry {
public:
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle, counter-clockwise seen from above

    bool empty() const { return triangles.empty(); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    void Clear() {
        vertices.clear();
        triangles.clear();
    }

    // A box of `size` around `center`, both in the local space `toWorld` maps from.
    void AddBox(const Mat4& toWorld, const Vec3& center, const Vec3& size);
    // A mesh given in local space. Indices out of range are a fault: the triangle is skipped.
    // Returns how many triangles were skipped.
    int AddMesh(const Mat4& toWorld, const std::vector<Vec3>& localVertices, const std::vector<int>& localTriangles);

    // Every enabled, solid, static collider (no trigger, no rigidbody) of the active objects on the
    // layers in `layers`. Spheres and capsules enter as their bounding boxes: they only block.
    static NavGeometry FromScene(Engine& engine, LayerMask layers);

private:
    int AddVertex(const Vec3& v);
};

}  // namespace kh
