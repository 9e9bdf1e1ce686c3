// Scene objects and transforms: hierarchy, activation and poses.
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

// ---- Transform -------------------------------------------------------------------------------

void Transform::MarkSubtree() {
    stale_ = true;
    // The version moves only when a fresh pose turns stale. Ten setters in a row without a read in
    // between add 1, which is enough for a reader that reads the pose each time it notes the
    // version.
    ++poseVersion_;
    for (SceneObject* child : owner_.children_) child->transform_.MarkMoved();
}

// The same arithmetic, in the same order, as walking the parent chain each time.
void Transform::Recompute() const {
    // Scale acts on a point first, then rotation, then translation: with scale 2 and position x =
    // 5, local x = 1 lands at 5 + 2 = 7.
    const Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1), localScale_);
    if (SceneObject* parent = owner_.parent()) {
        const Transform& p = parent->transform_;
        // The parent's cached fields are read directly below, so it must be refreshed first. This
        // also keeps the rule MarkMoved relies on: a fresh transform has only fresh ancestors.
        p.Refresh();
        world_ = p.world_ * local;
        worldPosition_ = Vec3(p.world_ * Vec4(localPosition_, 1));
        worldRotation_ = glm::normalize(p.worldRotation_ * localRotation_);
        // Scale is multiplied axis by axis and ignores rotation, so under a rotated, unevenly
        // scaled parent it can differ from what world_ does to a point.
        worldScale_ = p.worldScale_ * localScale_;
    } else {
        world_ = local;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

// Stores the position in the parent's space: under an unrotated parent at x = 10 with scale 2,
// world x = 16 becomes local x = 3.
void Transform::SetPosition(const Vec3& worldPosition) {
    if (SceneObject* parent = owner_.parent())
        localPosition_ = parent->transform().InverseTransformPoint(worldPosition);
    else localPosition_ = worldPosition;
    MarkMoved();
}

void Transform::SetRotation(const Quat& worldRotation) {
    if (SceneObject* parent = owner_.parent())
        localRotation_ = glm::normalize(glm::inverse(parent->transform().rotation()) * worldRotation);
    else localRotation_ = glm::normalize(worldRotation);
    MarkMoved();
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // A target this close gives no usable direction to normalize, so the rotation stays as it was.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vec3 up = worldUp;
    // An up vector within about 0.8 degrees of the view line, either way, cannot fix the roll, so
    // another axis steps in: for dir (0, 1, 0), |y| is 1 and kForward is used.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = std::abs(dir.y) < 0.9f ? kUp : kForward;
    // quatLookAtLH points +Z at the target, as our forward is +Z.
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::Rotate(const Vec3& eulerDegrees) {
    // Multiplying on the right makes the turn happen about the object's own axes; on the left it
    // would be about the parent's.
    SetLocalRotation(localRotation_ * QuatFromEulerDegrees(eulerDegrees));
}

// ---- SceneObject -----------------------------------------------------------------------------

SceneObject::SceneObject() : transform_(*this) {}
SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    if (alive()) engine().RefreshActivation(*this);
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        if (alive())
            engine().log().Error("Child index " + std::to_string(index) + " is out of range for '" + Path() + "' (" +
                                 std::to_string(childCount()) + " children)");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int SceneObject::siblingIndex() const {
    // The empty vector makes the whole conditional a temporary, kept alive by the const reference.
    // An object with neither parent nor scene searches an empty list and gets -1.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots : std::vector<SceneObject*>{});
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void SceneObject::SetAsLastSibling() {
    std::vector<SceneObject*>* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots : nullptr);
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), this);
    if (it == list->end()) return;
    // Shifts the later siblings down by one and keeps their order: moving B in A, B, C, D gives A,
    // C, D, B.
    std::rotate(it, it + 1, list->end());
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (SceneObject* child : children_)
        if (child->alive() && child->name == childName) return child;
    return nullptr;
}

std::string SceneObject::Path() const {
    std::string path = name;
    for (const SceneObject* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
        path = ancestor->name + "/" + path;
    return path;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself is refused too; a
    // cycle would make the parent walks endless.
    for (SceneObject* ancestor = newParent; ancestor; ancestor = ancestor->parent_)
        if (ancestor == this) {
            if (alive()) engine().log().Error("Cannot parent '" + Path() + "' under its own child");
            return;
        }
    // Read before unlinking, while the old parent still defines the world pose. The read also
    // leaves the transform fresh, so MarkMoved below really marks the subtree.
    const Vec3 pos = transform_.position();
    const Quat rot = transform_.rotation();
    const Vec3 scale = transform_.lossyScale();

    if (parent_) std::erase(parent_->children_, this);
    else if (scene_) std::erase(scene_->roots, this);
    parent_ = newParent;
    // Without a new parent the object stays in its current scene and becomes a root there.
    Scene* newScene = newParent ? newParent->scene_ : scene_;
    if (newParent) newParent->children_.push_back(this);
    else if (scene_) scene_->roots.push_back(this);
    transform_.MarkMoved();
    if (newScene != scene_) {
        // Every descendant holds its own scene_ pointer, so the whole subtree is walked, with an
        // explicit stack instead of recursion.
        std::vector<SceneObject*> stack{this};
        while (!stack.empty()) {
            SceneObject* node = stack.back();
            stack.pop_back();
            node->scene_ = newScene;
            for (SceneObject* child : node->children_) stack.push_back(child);
        }
    }
    if (worldPositionStays) {
        // The world setters convert through parent(), so they must run after the new link is in
        // place.
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vec3 parentScale = newParent ? newParent->transform_.lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is 0, the old world scale is taken as it is.
        transform_.SetLocalScale(Vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                      parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                      parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
    }
    if (alive()) engine().RefreshActivation(*this);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    // Taken before the move empties the pointer. If the object is not alive, the component is
    // destroyed on return and the caller gets null.
    Component* raw = component.get();
    if (!alive()) return nullptr;
    engine().AttachComponent(*this, std::move(component));
    return raw;
}

// ---- Component and Script --------------------------------------------------------------------

Transform& Component::transform() const { return object_->transform(); }

std::string_view Component::TypeName() const {
    return type_ ? std::string_view(type_->name) : std::string_view("Component");
}

Log& Component::log() const { return engine().log(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (alive()) engine().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return object_ && alive() && enabled_ && object_->activeInHierarchy(); }

Script::~Script() = default;

RoutineHandle Script::StartRoutine(Routine routine) {
    if (!alive() || !object().activeInHierarchy()) {
        if (alive())
            log().Error("Cannot start a routine on " + std::string(TypeName()) + " of '" + object().Path() +
                        "': the object is inactive");
        return {};
    }
    return engine().routines().Start(this, std::move(routine));
}

void Script::StopRoutine(RoutineHandle handle) {
    if (alive()) engine().routines().Stop(handle);
}

void Script::StopAllRoutines() {
    if (alive()) engine().routines().StopAll(this);
}

void Script::Invoke(std::string_view op, float delay) {
    if (!alive()) return;
    const OpInfo* info = type() ? type()->FindOp(op) : nullptr;
    // An operation that takes an argument is refused like an unknown one, since a delayed call has
    // no value to pass.
    if (!info || info->arg != ArgKind::None) {
        log().Error("Invoke: " + std::string(TypeName()) + " has no operation '" + CutForLog(op) +
                    "' without argument");
        return;
    }
    engine().InvokeLater(this, info, delay);
}

void Script::CancelInvoke() {
    if (alive()) engine().CancelInvokes(this);
}

bool Script::IsInvoking() const { return alive() && engine().HasInvokes(this); }

}  // namespace kh

namespace kh {

const TypeInfo* SceneObject::reflectedType() const { return Registry().Find(typeid(SceneObject)); }

EngineObject* SceneObject::FirstPartWhere(const std::function<bool(EngineObject*)>& fits) const {
    // Unlike GetComponent, this does not test alive(), so the predicate may be handed components
    // that are no longer alive.
    for (const auto& component : components())
        if (fits(component.get())) return component.get();
    return nullptr;
}

}  // namespace kh
