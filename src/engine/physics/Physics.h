// The physics world: a Bullet dynamics world stepped once per fixed step, layers, triggers and rays.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/LayerMask.h"
#include "engine/scene/ComponentList.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btTransform;

namespace kh {

class Engine;
struct LayerFilter;
struct QueryCallback;
struct RayWalker;

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the collider's attached body, if any
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);

    // The collision matrix: which layers touch (default: all). Symmetric.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    LayerMask CollisionMask(int layer) const;

    // Closest hit along the ray within maxDistance on the layers in `mask`. Sees every collider
    // where its object stands now, even if code moved it since the last step.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide, RaycastHit* out = nullptr);
    // Every hit, nearest first, into `out` (cleared first; reuse it to avoid allocation).
    int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& out,
                   LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    // One fixed step: poses in, Bullet step, poses out, trigger reports. The engine calls it.
    void Step(float dt);
    // Brings Bullet up to date with the scene: pending colliders and bodies, moved objects.
    void SyncFromScene();

    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    Engine& engine() const { return engine_; }
    btDiscreteDynamicsWorld& bullet() { return *world_; }

private:
    friend class Collider;
    friend class Rigidbody;
    friend struct LayerFilter;
    friend struct QueryCallback;
    friend struct RayWalker;

    // Bits in a Bullet object's user index 2; user index 1 is its layer, 3 its body's key.
    enum ObjectFlags : int {
        kTriggerObject = 1,
        kDynamicObject = 2,  // a non-kinematic body
        kBodyObject = 4,     // a Rigidbody's compound: a child index names the collider
    };

    // Called by the components.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool report);
    void MarkCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void MarkBody(Rigidbody& b);
    void ResolvePending();

    void Home(Collider& c);
    void Detach(Collider& c);
    void RebuildBody(Rigidbody& b);
    void RemoveOwn(Collider& c);
    void AddBodyToWorld(Rigidbody& b);
    void RemoveBodyFromWorld(Rigidbody& b);
    void RefreshAllPairs();
    void SyncCollider(Collider& c);
    void SyncBody(Rigidbody& b);
    void WriteBack(Rigidbody& b);
    void CollectTriggerPairs();
    void DispatchEvents();
    int LayerOf(const SceneObject& o, bool complain) const;
    btTransform PartPose(Collider& c, Rigidbody& b) const;
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;

    struct Pair {
        uint64_t a = 0, b = 0;  // trigger side first; two triggers in id order
        Ref<Collider> first, second;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    struct Event {
        Ref<Collider> first, second;
        bool enter;
    };
    void Deliver(const Event& e);

    Engine& engine_;
    Vec3 gravity_{0, -9.81f, 0};
    uint32_t matrix_[kLayerCount];
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<LayerFilter> filter_;
    std::unique_ptr<btCollisionShape> placeholder_;

    ComponentList<Collider, &Collider::slot_> colliders_;
    ComponentList<Rigidbody, &Rigidbody::slot_> bodies_;
    std::vector<Collider*> pendingColliders_;
    std::vector<Rigidbody*> pendingBodies_;
    std::vector<Pair> pairs_, current_;
    std::vector<Event> events_;
    float lastDt_ = 0;
    bool dispatching_ = false;
};

}  // namespace kh
