// Collider components: building their Bullet shapes from the fields and the object's scale.
#include "engine/physics/Colliders.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// A built shape and, for meshes, the vertex and index storage Bullet reads from. Members are
// destroyed bottom up, so the shape goes before the arrays it points into.
struct ColliderShape {
    // Flat x, y, z floats with the scale already applied. Bullet keeps raw pointers into this and
    // `indices`, so neither may be resized once `mesh` is set up.
    std::vector<float> vertices;
    std::vector<int> indices;
    // Stays null for box, sphere and capsule, which own all their data.
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btCollisionShape> shape;
};

namespace {

float MaxOf(float a, float b) { return a > b ? a : b; }

std::string Where(const Collider& collider) {
    return std::string(collider.TypeName()) + " on '" + collider.object().Path() + "'";
}

// Same layout as a MeshCollider's own arrays, so both sources can be read through the same pair of
// pointers.
struct Primitive {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};

// Unit primitives in the object's local space; see docs/physics.md.
const Primitive* FindPrimitive(std::string_view name) {
    // Static tables are built once and stay put, so callers may hold pointers into them. The plane
    // is 10 by 10 at y = 0, wound so that its normals point to +Y: corners 0, 2, 1 give edges (10,
    // 0, 10) and (10, 0, 0), whose cross product is (0, 100, 0).
    static const Primitive plane{{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}};
    static const Primitive box{
        {{-.5f, -.5f, -.5f},
         {.5f, -.5f, -.5f},
         {.5f, .5f, -.5f},
         {-.5f, .5f, -.5f},
         {-.5f, -.5f, .5f},
         {.5f, -.5f, .5f},
         {.5f, .5f, .5f},
         {-.5f, .5f, .5f}},
        {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5}};
    // A wedge filling the unit cube: flat bottom, full height at +Z, sloping down to -Z.
    static const Primitive ramp{
        {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, -.5f, .5f}, {-.5f, -.5f, .5f}, {-.5f, .5f, .5f}, {.5f, .5f, .5f}},
        {0, 1, 2, 0, 2, 3, 3, 2, 5, 3, 5, 4, 0, 4, 5, 0, 5, 1, 0, 3, 4, 1, 5, 2}};
    // The match is exact, case included: "Box" ends up as null.
    if (name == "plane") return &plane;
    if (name == "box") return &box;
    if (name == "ramp") return &ramp;
    return nullptr;
}

}  // namespace

// ---- Collider --------------------------------------------------------------------------------

Collider::Collider() = default;
// World pointer, slot and shape take their defaults, so the copy starts outside the world with its
// shape still to be built.
Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

// The derived part is already gone here, so RemoveCollider must not reach BuildShape or
// localCenter. OnDisable leaves world_ set, so this call also happens for a collider that was
// disabled earlier.
Collider::~Collider() {
    if (world_) world_->RemoveCollider(*this, false);
}

void Collider::OnEnable() {
    world_ = &engine().Service<PhysicsWorld>();
    world_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this, true);
}

// The shape stays valid because the trigger flag does not alter its geometry. Outside the world
// just the flag is stored.
void Collider::SetTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (world_ && slot_ >= 0) world_->MarkCollider(*this);
}

// The flag is set even outside the world, so a change made while disabled is remembered. Only a
// collider that holds a slot is queued with the world.
void Collider::MarkChanged() {
    shapeDirty_ = true;
    if (world_ && slot_ >= 0) world_->MarkCollider(*this);
}

// Only marks the collider; no shape is built during this call.
void Collider::Refresh() { MarkChanged(); }

// Queued changes may still move this collider to another body, so they are settled before body_ is
// read.
Rigidbody* Collider::attachedRigidbody() const {
    if (!world_ || slot_ < 0) return nullptr;
    world_->ResolvePending();
    return body_;
}

// Null before the first successful Rebuild and again after a failed one.
btCollisionShape* Collider::shape() const { return shapeData_ ? shapeData_->shape.get() : nullptr; }

// Builds into fresh storage and then swaps it in. The previous shape is destroyed on success and
// on failure alike, so nothing may keep using a pointer taken from shape() earlier. The dirty flag
// is cleared first, so it is also clear after a failure.
bool Collider::Rebuild(const Vec3& scale) {
    shapeDirty_ = false;
    auto data = std::make_unique<ColliderShape>();
    if (!BuildShape(scale, *data) || !data->shape) {
        shapeData_.reset();
        return false;
    }
    shapeData_ = std::move(data);
    return true;
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger_);
    t.op("Refresh", &Collider::Refresh);
    t.op("SetTrigger", &Collider::SetTrigger);
}

// ---- Box, sphere, capsule --------------------------------------------------------------------

bool BoxCollider::BuildShape(const Vec3& scale, ColliderShape& out) {
    // Mirrored (negative) scales count as positive: size (2, 1, 4) at scale (1, -3, 0.5) gives
    // half extents (1, 1.5, 1).
    Vec3 half = glm::abs(size_ * scale) * 0.5f;
    // Written as a negated test because comparisons with NaN are false; the sum then catches
    // infinities.
    if (!(half.x >= 0 && half.y >= 0 && half.z >= 0) || !std::isfinite(half.x + half.y + half.z)) {
        log().Error(Where(*this) + ": size must be finite");
        return false;
    }
    // Flat boxes (a floor of zero height) still need some thickness and a margin inside it.
    half = glm::max(half, Vec3(1e-3f));
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // The margin lies inside the box, so it must stay below the thinnest half extent. A half
    // extent of 0.5 gets 0.04, while a flat floor raised to 0.001 gets 0.0005.
    box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    out.shape = std::move(box);
    return true;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.field("center", &BoxCollider::center_);
    t.field("size", &BoxCollider::size_);
}

bool SphereCollider::BuildShape(const Vec3& scale, ColliderShape& out) {
    const Vec3 absScale = glm::abs(scale);
    // A Bullet sphere has one radius, so the largest axis scale wins: radius 0.5 at scale (1, 3,
    // 2) becomes 1.5.
    const float radius = radius_ * MaxOf(absScale.x, MaxOf(absScale.y, absScale.z));
    if (!(radius > 0) || !std::isfinite(radius)) {
        log().Error(Where(*this) + ": radius must be above zero");
        return false;
    }
    out.shape = std::make_unique<btSphereShape>(radius);
    return true;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.field("center", &SphereCollider::center_);
    t.field("radius", &SphereCollider::radius_);
}

// The fallback axis is local; direction_ keeps its bad value, so the error is logged again at each
// rebuild.
bool CapsuleCollider::BuildShape(const Vec3& scale, ColliderShape& out) {
    int axis = direction_;
    if (axis < 0 || axis > 2) {
        log().Error(Where(*this) + ": direction " + std::to_string(direction_) + " is not 0, 1 or 2; using 1 (y)");
        axis = Y;
    }
    const Vec3 absScale = glm::abs(scale);
    // The radius follows the larger of the two scales across the axis, the height only the scale
    // along it.
    const float across = axis == X   ? MaxOf(absScale.y, absScale.z)
                         : axis == Y ? MaxOf(absScale.x, absScale.z)
                                     : MaxOf(absScale.x, absScale.y);
    const float radius = radius_ * across;
    const float height = height_ * absScale[axis];
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(height)) {
        log().Error(Where(*this) + ": radius must be above zero");
        return false;
    }
    // Height 2 with radius 0.5 leaves a straight part of 1; height 0.8 would give -0.2, so it is
    // clamped to 0 and the capsule becomes a sphere.
    const float cylinder = std::max(0.0f, height - 2 * radius);  // Bullet counts the straight part only
    if (axis == X) out.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
    else if (axis == Y) out.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
    else out.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    return true;
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.field("center", &CapsuleCollider::center_);
    t.field("radius", &CapsuleCollider::radius_);
    t.field("height", &CapsuleCollider::height_);
    t.field("direction", &CapsuleCollider::direction_);
}

// ---- Mesh ------------------------------------------------------------------------------------

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    // A primitive name takes precedence over the arrays, so it has to go for the new mesh to be
    // used.
    primitive_.clear();
    MarkChanged();
}

// The collider's own arrays are kept, and setting an empty name brings them back into use.
void MeshCollider::SetPrimitive(std::string name) {
    primitive_ = std::move(name);
    MarkChanged();
}

// Hands out borrowed pointers, either to this collider's arrays, good until those change, or to
// the static tables. Indices are not checked here, unlike in BuildShape. On false the pointers
// still refer to the collider's own arrays.
bool MeshCollider::LocalMesh(const std::vector<Vec3>*& vertices, const std::vector<int>*& triangles) const {
    vertices = &vertices_;
    triangles = &triangles_;
    if (primitive_.empty()) return true;
    const Primitive* primitive = FindPrimitive(primitive_);
    if (!primitive) return false;
    vertices = &primitive->vertices;
    triangles = &primitive->triangles;
    return true;
}

bool MeshCollider::BuildShape(const Vec3& scale, ColliderShape& out) {
    const std::vector<Vec3>* vertices = &vertices_;
    const std::vector<int>* triangles = &triangles_;
    if (!primitive_.empty()) {
        const Primitive* primitive = FindPrimitive(primitive_);
        if (!primitive) {
            log().Error(Where(*this) + ": unknown primitive '" + primitive_ + "' (plane, box or ramp)");
            return false;
        }
        vertices = &primitive->vertices;
        triangles = &primitive->triangles;
    }
    if (triangles->empty() || triangles->size() % 3 != 0) {
        log().Error(Where(*this) + ": needs triangles as a list of vertex index triples (has " +
                    std::to_string(triangles->size()) + " indices)");
        return false;
    }
    // Bullet reads vertices through raw pointers without range checks, so a bad index has to be
    // stopped here.
    for (size_t i = 0; i < triangles->size(); ++i) {
        const int index = (*triangles)[i];
        if (index < 0 || static_cast<size_t>(index) >= vertices->size()) {
            log().Error(Where(*this) + ": triangle index " + std::to_string(index) + " at " + std::to_string(i) +
                        " is out of range (" + std::to_string(vertices->size()) + " vertices)");
            return false;
        }
    }
    out.vertices.reserve(vertices->size() * 3);
    for (const Vec3& vertex : *vertices) {
        // Scale is baked into the vertices, so a new scale needs a rebuild.
        const Vec3 scaled = vertex * scale;
        out.vertices.insert(out.vertices.end(), {scaled.x, scaled.y, scaled.z});
    }
    out.indices = *triangles;
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(out.indices.size() / 3);
    // Taken only after both arrays are filled. Rebuild later moves the pointer to the
    // ColliderShape, not the struct itself, so these addresses hold.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(out.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(vertices->size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(out.vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    // Stated outright because Bullet's default follows its own scalar type, which can be double.
    part.m_vertexType = PHY_FLOAT;
    out.mesh = std::make_unique<btTriangleIndexVertexArray>();
    out.mesh->addIndexedMesh(part, PHY_INTEGER);
    // The constructor walks the triangles to build its tree, so the mesh must be complete by now.
    // `true` asks for quantized, more compact tree nodes.
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
    return true;
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.field("vertices", &MeshCollider::vertices_);
    t.field("triangles", &MeshCollider::triangles_);
    t.field("primitive", &MeshCollider::primitive_);
}

}  // namespace kh
