// The GL meshes of the primitive shapes (box, sphere, capsule, cylinder, plane), built once.
#pragma once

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

    // The mesh of a PrimitiveShape by its number; nullptr for a number out of range (bad scene data).
    const Mesh* Of(int shape) const { return shape >= 0 && shape < kShapeCount ? &shapes_[shape] : nullptr; }

private:
    Mesh shapes_[kShapeCount];
};

}  // namespace kh
