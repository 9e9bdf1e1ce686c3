// The GL meshes of the primitive shapes (box, sphere, capsule, cylinder, plane), built once.
#pragma once

#include "engine/render/MeshDetail.h"

namespace kh {

class ShapeMeshes {
public:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        float boundingRadius = 0;  // of the unscaled shape, about its centre
    };
    static constexpr int kShapeCount = 5;

    ShapeMeshes() = default;
    ShapeMeshes(const ShapeMeshes&) = delete;
    ShapeMeshes& operator=(const ShapeMeshes&) = delete;
    ~ShapeMeshes();

    // Needs the GL context current. Positions and normals, each shape at the size PrimitiveMesh describes.
    void Build();

    // The mesh of a PrimitiveShape by its number at a detail level (MeshDetailFor; boxes and planes
    // are the same at every level); nullptr for a shape number out of range (bad scene data).
    const Mesh* Of(int shape, int detail = 0) const {
        if (shape < 0 || shape >= kShapeCount) return nullptr;
        return &shapes_[shape][detail < 0 ? 0 : detail >= kMeshDetailLevels ? kMeshDetailLevels - 1 : detail];
    }

private:
    Mesh shapes_[kShapeCount][kMeshDetailLevels];
};

}  // namespace kh
