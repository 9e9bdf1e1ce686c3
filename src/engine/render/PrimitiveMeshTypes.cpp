// Registration of PrimitiveMesh and PrimitiveShape.
#include "engine/render/PrimitiveMeshTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "engine/render/PrimitiveMesh.h"

namespace kh {

// Registers the shape enum and the mesh that has a field of it; the pairs must match
// PrimitiveShape's values by hand.
void PrimitiveMeshTypes::Register(TypeRegistrar& r) {
    r.Enum<PrimitiveShape>({{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}});
    r.Add<PrimitiveMesh, Component>();
}

}  // namespace kh
