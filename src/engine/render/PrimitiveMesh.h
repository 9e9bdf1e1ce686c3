// A drawable primitive (box, sphere, capsule, cylinder, plane) with a lit, coloured material.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

namespace kh {

class Engine;
class PrimitiveMeshRegistry;

enum class PrimitiveShape : int32_t { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };

// Sized by its object's scale: a unit box, a sphere of diameter 1, a capsule and a cylinder 1 wide
// and 2 high, a 10 x 10 plane, all centred on the object (the plane at its height).
class PrimitiveMesh : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color{1, 1, 1, 1};
    bool castShadows = true;

    PrimitiveMesh() = default;
    PrimitiveMesh(const PrimitiveMesh& other)
        : Component(other), shape(other.shape), color(other.color), castShadows(other.castShadows) {}
    ~PrimitiveMesh() override;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<PrimitiveMesh>& t) {
        t.field("shape", &PrimitiveMesh::shape)
            .field("color", &PrimitiveMesh::color)
            .field("castShadows", &PrimitiveMesh::castShadows);
    }

private:
    friend class PrimitiveMeshRegistry;
    PrimitiveMeshRegistry* registry_ = nullptr;
    int32_t slot_ = -1;
};

// An engine service: the enabled primitive meshes on active objects, for whoever draws them. Kept
// by the meshes' enable and disable, so drawing never searches the scene.
class PrimitiveMeshRegistry {
public:
    explicit PrimitiveMeshRegistry(Engine&) {}
    PrimitiveMeshRegistry(const PrimitiveMeshRegistry&) = delete;
    PrimitiveMeshRegistry& operator=(const PrimitiveMeshRegistry&) = delete;
    ~PrimitiveMeshRegistry();

    // In no particular order: removing one moves the last into its place.
    const std::vector<PrimitiveMesh*>& meshes() const { return meshes_.items(); }

    void Add(PrimitiveMesh& mesh);
    void Remove(PrimitiveMesh& mesh);

private:
    ComponentList<PrimitiveMesh, &PrimitiveMesh::slot_> meshes_{256};
};

}  // namespace kh
