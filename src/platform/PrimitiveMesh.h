// A drawable primitive (box, sphere, capsule, cylinder, plane) with a lit, coloured material.
#pragma once
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace kh {

enum class PrimitiveShape : int32_t { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };

// Sized by its object's scale: a unit box, a sphere of diameter 1, a capsule and a cylinder 1 wide
// and 2 high, a 10 x 10 plane, all centred on the object (the plane at its height).
class PrimitiveMesh : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color{1, 1, 1, 1};
    bool castShadows = true;

    static void Reflect(TypeBuilder<PrimitiveMesh>& t) {
        t.field("shape", &PrimitiveMesh::shape).field("color", &PrimitiveMesh::color).field("castShadows", &PrimitiveMesh::castShadows);
    }
};

}  // namespace kh
