// Registration of the colliders, the rigid body, the car's movement and their enums.
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/CarMove.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void PhysicsTypes::Register(TypeRegistrar& r) {
    r.Enum<ForceMode>({{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
    r.Enum<QueryTriggers>({{"Ignore", 0}, {"Collide", 1}});
    r.Add<Collider, Component>();
    r.Add<BoxCollider, Collider>();
    r.Add<SphereCollider, Collider>();
    r.Add<CapsuleCollider, Collider>();
    r.Add<MeshCollider, Collider>();
    r.Add<Rigidbody, Component>();
    r.Add<CarMove, Component>();
}

}  // namespace kh
