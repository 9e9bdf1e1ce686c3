// The physics world: keeps Bullet in step with the scene, runs the fixed step, reports triggers, casts rays.
#include "engine/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/RayShapes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

// Debian's default Bullet libraries are single precision; every header we include must agree.
static_assert(sizeof(btScalar) == sizeof(float), "build against the single-precision Bullet (pkg-config bullet)");

namespace kh {

namespace {

constexpr int kTrigger = 1;  // the values of PhysicsWorld::ObjectFlags, for the helpers here
constexpr int kDynamic = 2;
constexpr int kBody = 4;

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

uint64_t Key(const EngineObject& o) { return (uint64_t(o.id().index) << 32) | o.id().generation; }
int BodyKey(const Rigidbody* b) { return b ? static_cast<int>(b->id().index) + 1 : 0; }

// Where the standalone object of a collider sits: the object's pose, shifted by the centre.
btTransform ColliderPose(Collider& c, const Vec3& centre) {
    const Transform& t = c.object().transform();
    const Quat r = t.rotation();
    const Vec3 p = t.position() + r * (centre * t.lossyScale());
    return btTransform(ToBt(r), ToBt(p));
}

// Wakes the dynamic bodies whose bounds meet a box.
struct WakeInBox : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex2() & kDynamic) o->activate(true);
        return true;
    }
};

}  // namespace

// Decides which Bullet objects may touch: the layer matrix, never two parts of one body, and
// only pairs where something can move (or a trigger meets something that has a body).
struct LayerFilter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!world->LayersCollide(a->getUserIndex(), b->getUserIndex())) return false;
        const int ba = a->getUserIndex3(), bb = b->getUserIndex3();
        if (ba != 0 && ba == bb) return false;
        const int flags = a->getUserIndex2() | b->getUserIndex2();
        if (flags & kTrigger) return ba != 0 || bb != 0;
        return (flags & kDynamic) != 0;
    }
};

// Ray results filtered by layer mask and trigger choice, resolved to colliders.
struct QueryCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world = nullptr;
    LayerMask mask = kAllLayers;
    bool hitTriggers = true;
    btVector3 from, to;
    float length = 0;
    std::vector<RaycastHit>* all = nullptr;  // every hit when set, else the closest
    RaycastHit closest;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const int flags = o->getUserIndex2();
        if (!hitTriggers && (flags & kTrigger)) return false;
        if (flags & kBody) return true;  // layers of the parts are checked per hit
        return (mask & LayerBit(o->getUserIndex())) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = -1;
        if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1) child = r.m_localShapeInfo->m_triangleIndex;
        Collider* c = world->ColliderOf(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        if ((r.m_collisionObject->getUserIndex2() & kBody) && !(mask & LayerBit(world->LayerOf(c->object(), false))))
            return m_closestHitFraction;
        if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        RaycastHit hit;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = glm::normalize(FromBt(n));
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.distance = r.m_hitFraction * length;
        hit.collider = Ref<Collider>(c);
        hit.rigidbody = Ref<Rigidbody>(c->body_);
        m_collisionObject = r.m_collisionObject;
        if (all) {
            all->push_back(hit);
            return m_closestHitFraction;  // keep looking at everything along the ray
        }
        closest = hit;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Walks the objects whose bounds the ray crosses, as Bullet's own ray test does. Boxes are
// answered exactly; other shapes go to Bullet's GJK ray test, which is exact enough on curved
// sides. Parts of a body on layers outside the mask are skipped before any shape test.
struct RayWalker : btBroadphaseRayCallback {
    QueryCallback& query;
    btTransform fromPose, toPose;

    explicit RayWalker(QueryCallback& q) : query(q) {
        fromPose.setIdentity();
        fromPose.setOrigin(q.from);
        toPose.setIdentity();
        toPose.setOrigin(q.to);
        const btVector3 dir = (q.to - q.from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(q.to - q.from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (query.m_closestHitFraction == 0) return false;  // nothing can be nearer
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!query.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || !(o->getUserIndex2() & kBody)) {
            TestShape(o, shape, o->getWorldTransform(), -1);
            return true;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0, n = compound->getNumChildShapes(); i < n; ++i) {
            const Collider* part = query.world->ColliderOf(o, i);
            if (!part || !(query.mask & LayerBit(query.world->LayerOf(part->object(), false)))) continue;
            TestShape(o, compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i), i);
        }
        return true;
    }

    // `child` is the part's index in its body's compound, or -1 for a collider of its own.
    void TestShape(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& pose, int child) {
        btCollisionWorld::LocalShapeInfo part{-1, child};
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            RayShapeHit hit;
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            if (!RayBox(query.from, query.to, pose, half, query.m_closestHitFraction, hit)) return;
            btCollisionWorld::LocalRayResult r(o, child >= 0 ? &part : nullptr, hit.normal, hit.fraction);
            query.addSingleResult(r, true);
            return;
        }
        const btCollisionObjectWrapper wrap(nullptr, shape, o, pose, -1, child);
        if (child < 0) {
            btCollisionWorld::rayTestSingleInternal(fromPose, toPose, &wrap, query);
            return;
        }
        PartResults parts(query, child);
        btCollisionWorld::rayTestSingleInternal(fromPose, toPose, &wrap, parts);
    }

    // Tells the query which part of a body Bullet's own test hit.
    struct PartResults : btCollisionWorld::RayResultCallback {
        QueryCallback& query;
        int child;
        PartResults(QueryCallback& q, int c) : query(q), child(c) {
            m_closestHitFraction = q.m_closestHitFraction;
            m_flags = q.m_flags;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override { return query.needsCollision(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            btCollisionWorld::LocalShapeInfo part{-1, child};
            if (!r.m_localShapeInfo) r.m_localShapeInfo = &part;
            const btScalar result = query.addSingleResult(r, normalInWorldSpace);
            m_closestHitFraction = query.m_closestHitFraction;
            return result;
        }
    };
};

// ---- The world -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    for (uint32_t& row : matrix_) row = 0xffffffffu;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    // Triggers and the bodies they carry are static or kinematic against each other on purpose.
    dispatcher_->setDispatcherFlags(dispatcher_->getDispatcherFlags() |
                                    btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(ToBt(gravity_));
    // Static colliders only change bounds when we move them, and then we update them ourselves.
    world_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<LayerFilter>();
    filter_->world = this;
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    placeholder_ = std::make_unique<btSphereShape>(0.01f);
    engine.AddSystem(Phase::PhysicsStep, [this](Engine& e) { Step(e.time().fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() {
    // Every component has normally gone first; any left lose their world rather than dangle.
    for (Collider* c : colliders_) {
        RemoveOwn(*c);
        c->world_ = nullptr;
        c->body_ = nullptr;
    }
    colliders_.Clear();
    for (Rigidbody* b : bodies_) {
        RemoveBodyFromWorld(*b);
        b->world_ = nullptr;
        b->parts_.Clear();
    }
    bodies_.Clear();
    world_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Rigidbody* b : bodies_)
        if (b->body_ && b->useGravity_ && !b->isKinematic_) b->body_->activate(true);
}

// ---- Layers ----------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        engine_.log().Error("SetLayerCollision: layers " + std::to_string(a) + " and " + std::to_string(b) +
                            " must be 0 to 31");
        return;
    }
    if (LayersCollide(a, b) == collide) return;
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
    RefreshAllPairs();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (matrix_[a] >> b) & 1u;
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return 0;
    return static_cast<LayerMask>(matrix_[layer]);
}

int PhysicsWorld::LayerOf(const SceneObject& o, bool complain) const {
    if (o.layer >= 0 && o.layer < kLayerCount) return o.layer;
    if (complain)
        engine_.log().Error("Object '" + o.Path() + "' has layer " + std::to_string(o.layer) +
                            ", outside 0 to 31; physics treats it as layer 0");
    return 0;
}

// Pairs are only judged when Bullet first sees two objects meet, so a new matrix means
// putting every object in again.
void PhysicsWorld::RefreshAllPairs() {
    for (Collider* c : colliders_)
        if (c->ownInWorld_) {
            world_->removeCollisionObject(c->own_.get());
            world_->addCollisionObject(c->own_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
    for (Rigidbody* b : bodies_)
        if (b->body_ && b->body_->getBroadphaseHandle()) {
            RemoveBodyFromWorld(*b);
            AddBodyToWorld(*b);
        }
}

// ---- Registration by the components -----------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    if (!colliders_.Add(c)) return;
    c.handle_.collider = Ref<Collider>(&c);
    MarkCollider(c);
}

void PhysicsWorld::MarkCollider(Collider& c) {
    if (c.dirty_ || c.slot_ < 0) return;
    c.dirty_ = true;
    pendingColliders_.push_back(&c);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool report) {
    if (c.slot_ < 0) return;
    // Pairs it was part of end now; the survivors hear of it once the world is consistent.
    std::vector<Event> exits;
    const uint64_t key = Key(c);
    for (size_t i = 0; i < pairs_.size();) {
        if (pairs_[i].a == key || pairs_[i].b == key) {
            if (report) exits.push_back({pairs_[i].first, pairs_[i].second, false});
            pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    Detach(c);
    if (c.dirty_) {
        std::erase(pendingColliders_, &c);
        c.dirty_ = false;
    }
    colliders_.Remove(c);
    for (const Event& e : exits) Deliver(e);
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    if (!bodies_.Add(b)) return;
    b.handle_.rigidbody = Ref<Rigidbody>(&b);
    b.compound_ = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound_.get(), btVector3(1, 1, 1));
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b.handle_);
    MarkBody(b);
    // Colliders below now belong to this body (or to a nearer one, which Home finds).
    std::vector<Collider*> below;
    b.object().GetComponentsInChildren<Collider>(below);
    for (Collider* c : below) MarkCollider(*c);
}

void PhysicsWorld::MarkBody(Rigidbody& b) {
    if (b.dirty_ || b.slot_ < 0) return;
    b.dirty_ = true;
    pendingBodies_.push_back(&b);
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    if (b.slot_ < 0) return;
    RemoveBodyFromWorld(b);
    for (Collider* p : b.parts_) {
        p->body_ = nullptr;
        MarkCollider(*p);
    }
    b.parts_.Clear();
    for (Collider* c : colliders_)
        if (c->body_ == &b) {  // triggers carried by the body
            c->body_ = nullptr;
            MarkCollider(*c);
        }
    if (b.dirty_) {
        std::erase(pendingBodies_, &b);
        b.dirty_ = false;
    }
    bodies_.Remove(b);
    b.body_.reset();
    b.compound_.reset();
}

// ---- Building Bullet's side ------------------------------------------------------------------

void PhysicsWorld::ResolvePending() {
    if (pendingColliders_.empty() && pendingBodies_.empty()) return;
    // Home only marks bodies, so the collider list does not grow while we walk it.
    for (size_t i = 0; i < pendingColliders_.size(); ++i) {
        Collider* c = pendingColliders_[i];
        c->dirty_ = false;
        Home(*c);
    }
    pendingColliders_.clear();
    for (size_t i = 0; i < pendingBodies_.size(); ++i) {
        Rigidbody* b = pendingBodies_[i];
        b->dirty_ = false;
        RebuildBody(*b);
    }
    pendingBodies_.clear();
}

void PhysicsWorld::RemoveOwn(Collider& c) {
    if (!c.ownInWorld_) return;
    world_->removeCollisionObject(c.own_.get());
    c.ownInWorld_ = false;
}

void PhysicsWorld::Detach(Collider& c) {
    RemoveOwn(c);
    if (c.body_ && c.part_ >= 0) {
        Rigidbody& b = *c.body_;
        // Out of the compound at once: the shape may be freed before the body is rebuilt.
        if (btCollisionShape* s = c.shape(); s && b.compound_) b.compound_->removeChildShape(s);
        b.parts_.Remove(c);
        MarkBody(b);
    }
    c.part_ = -1;
    c.body_ = nullptr;
}

void PhysicsWorld::Home(Collider& c) {
    Detach(c);
    Rigidbody* body = nullptr;
    for (SceneObject* o = &c.object(); o && !body; o = o->parent())
        for (const auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->slot_ >= 0) {
                body = rb;
                break;
            }
    const Transform& t = c.object().transform();
    const Vec3 scale = t.lossyScale();
    if (c.shapeDirty_ || scale != c.syncedScale_) c.Rebuild(scale);
    c.syncedScale_ = scale;
    if (!c.shape()) return;  // the fields name no usable shape; already logged

    const bool mesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
    if (mesh && body) {
        engine_.log().Warning("MeshCollider on '" + c.object().Path() +
                              "' stays static: a Rigidbody is made of box, sphere and capsule colliders");
        body = nullptr;
    }
    c.body_ = body;
    if (body && !c.isTrigger_) {
        body->parts_.Add(c);
        MarkBody(*body);
        return;
    }
    if (!c.own_) {
        c.own_ = std::make_unique<btCollisionObject>();
        c.own_->setUserPointer(&c.handle_);
    }
    btCollisionObject& o = *c.own_;
    o.setCollisionShape(c.shape());
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (c.isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // A trigger stays awake so it keeps seeing what sleeps inside it; static solids sleep.
    o.forceActivationState(c.isTrigger_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o.setUserIndex(LayerOf(c.object(), true));
    o.setUserIndex2(c.isTrigger_ ? kTrigger : 0);
    o.setUserIndex3(BodyKey(body));
    const btTransform pose = ColliderPose(c, c.localCenter());
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    c.syncedPos_ = t.position();
    c.syncedRot_ = t.rotation();
    c.syncedLayer_ = c.object().layer;
    c.syncedVersion_ = t.poseVersion();
    world_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.ownInWorld_ = true;
}

btTransform PhysicsWorld::PartPose(Collider& c, Rigidbody& b) const {
    const Transform& bt = b.object().transform();
    const Quat inv = glm::inverse(bt.rotation());
    const Transform& ct = c.object().transform();
    const Quat cr = ct.rotation();
    const Vec3 cp = ct.position() + cr * (c.localCenter() * ct.lossyScale());
    return btTransform(ToBt(glm::normalize(inv * cr)), ToBt(inv * (cp - bt.position())));
}

void PhysicsWorld::RebuildBody(Rigidbody& b) {
    if (b.slot_ < 0 || !b.body_) return;
    RemoveBodyFromWorld(b);
    btCompoundShape& compound = *b.compound_;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (Collider* part : b.parts_) compound.addChildShape(PartPose(*part, b), part->shape());
    // A body without colliders still moves; it carries a tiny shape that touches nothing.
    if (b.parts_.empty()) compound.addChildShape(btTransform::getIdentity(), placeholder_.get());
    b.body_->setCollisionShape(&compound);
    b.ApplyMassAndFlags();
    b.ApplyDamping(lastDt_ > 0 ? lastDt_ : engine_.time().fixedDeltaTime);
    const Transform& t = b.object().transform();
    const btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
    b.body_->setWorldTransform(pose);
    if (!b.isKinematic_) b.body_->setInterpolationWorldTransform(pose);
    b.syncedPos_ = t.position();
    b.syncedRot_ = t.rotation();
    b.syncedLayer_ = b.object().layer;
    AddBodyToWorld(b);
}

void PhysicsWorld::AddBodyToWorld(Rigidbody& b) {
    if (!b.body_ || b.body_->getBroadphaseHandle()) return;
    b.body_->setUserIndex(LayerOf(b.object(), true));
    world_->addRigidBody(b.body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!b.useGravity_) b.body_->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody& b) {
    if (b.body_ && b.body_->getBroadphaseHandle()) world_->removeRigidBody(b.body_.get());
}

// ---- Poses in and out ------------------------------------------------------------------------

void PhysicsWorld::SyncCollider(Collider& c) {
    if (!c.ownInWorld_) return;
    const Transform& t = c.object().transform();
    if (t.poseVersion() == c.syncedVersion_ && c.object().layer == c.syncedLayer_) return;
    if (c.object().layer != c.syncedLayer_ || t.lossyScale() != c.syncedScale_) {
        MarkCollider(c);  // put in again with its new layer or size
        return;
    }
    c.syncedVersion_ = t.poseVersion();
    const Vec3 p = t.position();
    const Quat r = t.rotation();
    if (p == c.syncedPos_ && r == c.syncedRot_) return;
    btVector3 oldMin, oldMax, newMin, newMax;
    c.own_->getCollisionShape()->getAabb(c.own_->getWorldTransform(), oldMin, oldMax);
    const btTransform pose = ColliderPose(c, c.localCenter());
    c.own_->setWorldTransform(pose);
    c.own_->setInterpolationWorldTransform(pose);
    world_->updateSingleAabb(c.own_.get());
    if (!c.isTrigger_) {
        // Bodies resting on (or near) a solid that code moves must not sleep on thin air.
        c.own_->getCollisionShape()->getAabb(pose, newMin, newMax);
        oldMin.setMin(newMin);
        oldMax.setMax(newMax);
        const btVector3 pad(0.1f, 0.1f, 0.1f);
        WakeInBox wake;
        broadphase_->aabbTest(oldMin - pad, oldMax + pad, wake);
    }
    c.syncedPos_ = p;
    c.syncedRot_ = r;
}

void PhysicsWorld::SyncBody(Rigidbody& b) {
    btRigidBody* body = b.body_.get();
    if (!body || !body->getBroadphaseHandle()) return;
    Transform& t = b.object().transform();
    if (b.object().layer != b.syncedLayer_) {
        MarkBody(b);
        return;
    }
    if (b.hasMove_) t.SetPosition(b.movePos_);
    if (b.hasTurn_) t.SetRotation(b.moveRot_);
    b.hasMove_ = b.hasTurn_ = false;
    const Vec3 p = t.position();
    const Quat r = t.rotation();
    if (p == b.syncedPos_ && r == b.syncedRot_) return;
    // Moved by code: a kinematic body sweeps there (Bullet derives its velocity from the move),
    // a dynamic one is placed there and keeps its velocity.
    const btTransform pose(ToBt(r), ToBt(p));
    body->setWorldTransform(pose);
    if (!b.isKinematic_) {
        body->setInterpolationWorldTransform(pose);
        body->activate(true);
    }
    world_->updateSingleAabb(body);
    b.syncedPos_ = p;
    b.syncedRot_ = r;
}

void PhysicsWorld::WriteBack(Rigidbody& b) {
    btRigidBody* body = b.body_.get();
    if (!body || b.isKinematic_ || !body->getBroadphaseHandle()) return;
    const bool asleep = body->getActivationState() == ISLAND_SLEEPING;
    if (asleep && b.wasAsleep_) return;
    b.wasAsleep_ = asleep;
    const btTransform& x = body->getWorldTransform();
    const btQuaternion q = x.getRotation();
    Transform& t = b.object().transform();
    t.SetPosition(FromBt(x.getOrigin()));
    t.SetRotation(Quat(q.w(), q.x(), q.y(), q.z()));
    // Keep what the transform reports, so the next step can tell code moved it.
    b.syncedPos_ = t.position();
    b.syncedRot_ = t.rotation();
}

void PhysicsWorld::SyncFromScene() {
    ResolvePending();
    for (Collider* c : colliders_) SyncCollider(*c);
    for (Rigidbody* b : bodies_) SyncBody(*b);
    ResolvePending();  // layer or scale changes found above
}

// ---- The step --------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0)) return;
    if (dt != lastDt_) {
        lastDt_ = dt;
        for (Rigidbody* b : bodies_) b->ApplyDamping(dt);
    }
    SyncFromScene();
    world_->stepSimulation(dt, 0, dt);  // exactly one Bullet step per fixed step
    for (Rigidbody* b : bodies_) WriteBack(*b);
    CollectTriggerPairs();
    DispatchEvents();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int child) const {
    auto* h = static_cast<const PhysicsHandle*>(o ? o->getUserPointer() : nullptr);
    if (!h) return nullptr;
    if (!(o->getUserIndex2() & kBody)) return h->collider.get();
    Rigidbody* b = h->rigidbody.get();
    if (!b) return nullptr;
    if (child >= 0 && static_cast<size_t>(child) < b->parts_.size()) return b->parts_[static_cast<size_t>(child)];
    return b->parts_.size() == 1 ? b->parts_[0] : nullptr;
}

void PhysicsWorld::CollectTriggerPairs() {
    current_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!((o0->getUserIndex2() | o1->getUserIndex2()) & kTrigger)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > 0) continue;  // near, not inside
            Collider* a = ColliderOf(o0, pt.m_index0);
            Collider* b = ColliderOf(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            if (!a->isTrigger_ || (b->isTrigger_ && Key(*b) < Key(*a))) std::swap(a, b);
            current_.push_back({Key(*a), Key(*b), Ref<Collider>(a), Ref<Collider>(b)});
        }
    }
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    // Both lists are sorted: one walk finds who came and who left.
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < current_.size()) {
        if (j == current_.size() || (i < pairs_.size() && pairs_[i] < current_[j])) {
            events_.push_back({pairs_[i].first, pairs_[i].second, false});
            ++i;
        } else if (i == pairs_.size() || current_[j] < pairs_[i]) {
            events_.push_back({current_[j].first, current_[j].second, true});
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    pairs_.swap(current_);
}

void PhysicsWorld::DispatchEvents() {
    if (dispatching_) return;
    dispatching_ = true;
    // Hooks may enable, disable or destroy colliders; those report their own exits at once,
    // and an enter whose pair has already ended is dropped.
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        if (e.enter) {
            Collider* a = e.first.get();
            Collider* b = e.second.get();
            if (!a || !b) continue;
            const Pair probe{Key(*a), Key(*b), {}, {}};
            if (!std::binary_search(pairs_.begin(), pairs_.end(), probe)) continue;
        }
        Deliver(e);
    }
    events_.clear();
    dispatching_ = false;
}

namespace {

// Calls the hook on every active, enabled component of `target`, telling it about `other`.
void Notify(SceneObject* target, const Ref<Collider>& other, bool enter) {
    const Ref<SceneObject> keep(target);
    for (size_t i = 0;; ++i) {
        SceneObject* o = keep.get();
        Collider* c = other.get();
        if (!o || !c || !o->alive() || i >= o->components().size()) return;
        Component* comp = o->components()[i].get();
        if (!comp->isActiveAndEnabled()) continue;
        if (enter) comp->OnTriggerEnter(*c);
        else comp->OnTriggerExit(*c);
    }
}

}  // namespace

void PhysicsWorld::Deliver(const Event& e) {
    Collider* a = e.first.get();
    Collider* b = e.second.get();
    if (!a || !b) return;
    // Both objects hear of it; so does the object of a body a collider belongs to.
    SceneObject* targets[4] = {&a->object(), a->body_ ? &a->body_->object() : nullptr, &b->object(),
                               b->body_ ? &b->body_->object() : nullptr};
    const Ref<SceneObject> refs[4] = {targets[0], targets[1], targets[2], targets[3]};
    for (int k = 0; k < 4; ++k) {
        if (!targets[k] || (k % 2 == 1 && targets[k] == targets[k - 1])) continue;
        SceneObject* o = refs[k].get();
        if (!o) continue;
        Notify(o, k < 2 ? e.second : e.first, e.enter);
    }
}

// ---- Queries ---------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           QueryTriggers triggers, RaycastHit* out) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    const float dist = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    SyncFromScene();
    QueryCallback cb;
    cb.world = this;
    cb.mask = mask;
    cb.hitTriggers = triggers == QueryTriggers::Collide;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + direction / len * dist);
    cb.length = dist;
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // for the shapes not tested exactly
    RayWalker walker(cb);
    broadphase_->rayTest(cb.from, cb.to, walker);
    if (!cb.hasHit()) return false;
    if (out) *out = cb.closest;
    return true;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& out,
                             LayerMask mask, QueryTriggers triggers) {
    out.clear();
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(len)) return 0;
    const float dist = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    SyncFromScene();
    QueryCallback cb;
    cb.world = this;
    cb.mask = mask;
    cb.hitTriggers = triggers == QueryTriggers::Collide;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + direction / len * dist);
    cb.length = dist;
    cb.all = &out;
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    RayWalker walker(cb);
    broadphase_->rayTest(cb.from, cb.to, walker);
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return static_cast<int>(out.size());
}

}  // namespace kh
