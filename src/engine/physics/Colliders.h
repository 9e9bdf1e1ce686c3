// Collider components: the shapes a scene object has in the physics world, solid or trigger.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace kh {

class PhysicsWorld;
class Rigidbody;
struct ColliderShape;
struct QueryCallback;
template <class T>
class TypeBuilder;

// What a Bullet object's user pointer points at: the component that owns it.
struct PhysicsHandle {
    Ref<Collider> collider;    // set on a collider's own object (static or trigger)
    Ref<Rigidbody> rigidbody;  // set on a rigidbody's body
};

// Common base of every collider. Sizes are in metres before the object's lossy scale is applied.
// Field changes made at run time through the setters take effect at the next step or query.
class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);  // copies the fields, never the Bullet side
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool value);
    // The Rigidbody this collider moves with (on its object or a parent), or null when static.
    Rigidbody* attachedRigidbody() const;
    // True while the collider takes part in the physics world.
    bool inWorld() const { return slot_ >= 0; }
    // Rebuilds the shape from the fields, the current scale and the pose relative to its body.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Collider>& t);

protected:
    // Builds the Bullet shape for the given lossy scale into `out`; false (after logging) when
    // the fields describe no usable shape.
    virtual bool BuildShape(const Vec3& scale, ColliderShape& out) = 0;
    // The shape's centre in the object's local space, before scale.
    virtual Vec3 localCenter() const { return Vec3(0); }
    void MarkChanged();

    bool isTrigger_ = false;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend struct QueryCallback;
    bool Rebuild(const Vec3& scale);
    btCollisionShape* shape() const;

    PhysicsWorld* world_ = nullptr;  // the world outlives every component
    int slot_ = -1;                  // index in the world's collider list
    Rigidbody* body_ = nullptr;      // attached body, kept by the world
    int part_ = -1;                  // child index in the body's compound shape
    bool dirty_ = false;             // waits in the world's list to be re-homed
    bool shapeDirty_ = true;
    std::unique_ptr<ColliderShape> shapeData_;
    std::unique_ptr<btCollisionObject> own_;  // standalone object (static or trigger)
    bool ownInWorld_ = false;
    // Pose last given to the standalone object, to notice when code moves it.
    Vec3 syncedPos_{0};
    Quat syncedRot_{1, 0, 0, 0};
    Vec3 syncedScale_{1};
    int syncedLayer_ = 0;
    uint32_t syncedVersion_ = 0;  // the transform's pose version the above were read at
    PhysicsHandle handle_;
};

class BoxCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    Vec3 size() const { return size_; }
    void SetCenter(const Vec3& c) {
        center_ = c;
        MarkChanged();
    }
    void SetSize(const Vec3& s) {
        size_ = s;
        MarkChanged();
    }
    static void Reflect(TypeBuilder<BoxCollider>& t);

protected:
    bool BuildShape(const Vec3& scale, ColliderShape& out) override;
    Vec3 localCenter() const override { return center_; }

private:
    Vec3 center_{0};
    Vec3 size_{1};
};

class SphereCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    void SetCenter(const Vec3& c) {
        center_ = c;
        MarkChanged();
    }
    void SetRadius(float r) {
        radius_ = r;
        MarkChanged();
    }
    static void Reflect(TypeBuilder<SphereCollider>& t);

protected:
    bool BuildShape(const Vec3& scale, ColliderShape& out) override;
    Vec3 localCenter() const override { return center_; }

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
};

// A capsule along one local axis: `height` is the full length, end caps included.
class CapsuleCollider : public Collider {
public:
    enum Direction { X = 0, Y = 1, Z = 2 };
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetCenter(const Vec3& c) {
        center_ = c;
        MarkChanged();
    }
    void SetRadius(float r) {
        radius_ = r;
        MarkChanged();
    }
    void SetHeight(float h) {
        height_ = h;
        MarkChanged();
    }
    void SetDirection(int d) {
        direction_ = d;
        MarkChanged();
    }
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    bool BuildShape(const Vec3& scale, ColliderShape& out) override;
    Vec3 localCenter() const override { return center_; }

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
};

// A fixed triangle mesh, from its own vertices and triangles or from a named primitive
// ("plane", "box", "ramp"; see docs/physics.md). Always static: on a Rigidbody's object it
// follows the object's transform but is not part of the body.
class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    const std::string& primitive() const { return primitive_; }
    void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    void SetPrimitive(std::string name);
    // The mesh in local space, its own or the named primitive's; false for an unknown primitive.
    bool LocalMesh(const std::vector<Vec3>*& vertices, const std::vector<int>*& triangles) const;
    static void Reflect(TypeBuilder<MeshCollider>& t);

protected:
    bool BuildShape(const Vec3& scale, ColliderShape& out) override;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    std::string primitive_;
};

}  // namespace kh
