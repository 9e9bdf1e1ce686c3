// Scene objects: the nodes of the scene graph, with a transform, children and owned components.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace kh {

class SceneObject;
struct Scene;

// Local pose relative to the parent; world pose derived through the parent chain.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        MarkMoved();
    }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        MarkMoved();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        MarkMoved();
    }
    Vec3 localEulerAngles() const { return EulerDegreesFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) {
        localRotation_ = QuatFromEulerDegrees(e);
        MarkMoved();
    }

    Vec3 position() const {
        Refresh();
        return worldPosition_;
    }
    Quat rotation() const {
        Refresh();
        return worldRotation_;
    }
    Vec3 lossyScale() const {
        Refresh();
        return worldScale_;
    }
    // Changes whenever the world pose may have changed (this transform or an ancestor moved, or
    // it changed parent), so a reader can tell at a glance whether to look again.
    uint32_t poseVersion() const { return poseVersion_; }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q) {
        SetPosition(p);
        SetRotation(q);
    }
    Vec3 eulerAngles() const { return EulerDegreesFromQuat(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEulerDegrees(e)); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    Mat4 localToWorld() const {
        Refresh();
        return world_;
    }
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = kUp);
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const Vec3& eulerDegrees);  // about local axes

    SceneObject& object() const { return owner_; }

private:
    friend class Engine;
    friend class SceneObject;
    // The world pose is cached and worked out again on first use after a change. A stale
    // transform's whole subtree is stale too, so marking stops at the first stale node and a
    // move costs only the nodes it newly makes stale.
    void MarkMoved() {
        if (!stale_) MarkSubtree();
    }
    void MarkSubtree();
    void Refresh() const {
        if (stale_) Recompute();
    }
    void Recompute() const;

    SceneObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{1};
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool stale_ = true;
    uint32_t poseVersion_ = 0;
};

class SceneObject : public EngineObject {
public:
    SceneObject();
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    const TypeInfo* reflectedType() const override;
    EngineObject* FirstPartWhere(const std::function<bool(EngineObject*)>& fits) const override;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Null (and an error line) when the index is out of range.
    SceneObject* GetChild(int index) const;
    int siblingIndex() const;
    // Moves it after its siblings (drawn over them, hit first) without touching its pose.
    void SetAsLastSibling();
    // Keeps the world pose unless told otherwise. A null parent makes this a root of its scene.
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    SceneObject* FindChild(std::string_view name) const;  // direct child by name
    std::string Path() const;                             // "Root/Child/Leaf"
    Scene* scene() const { return scene_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Components.
    template <class T>
    T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    void AttachComponent(std::unique_ptr<Component> c);

    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keepAcrossLoads_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
};

// A loaded scene: a name and its root objects.
struct Scene {
    std::string name;
    int handle = 0;
    std::vector<SceneObject*> roots;
    bool keepsAcrossLoads = false;  // the scene that holds objects kept across scene loads
};

template <class T>
T* SceneObject::AddComponent() {
    return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T())));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const SceneObject* c : children_)
        if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const SceneObject* c : children_) c->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace kh
