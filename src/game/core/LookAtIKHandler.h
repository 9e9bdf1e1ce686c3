// The player's head look-at: turns the head toward the camera while the father stands still.
#pragma once
#include "engine/anim/IK.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/HubManager.h"

namespace kh {

// Gets its per-frame call from the hub's list, joined on enable and left on disable, so a disabled
// handler keeps its last weight. The camera and angle are reflected fields, while the look-at
// component and the body are looked up at start.
class LookAtIKHandler : public Script, public IUpdateOptimizer {
public:
    Ref<SceneObject> camera;
    float viewAngle = 150;

    void OnStart() override;
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }
    // Joining is tried only here, so the hub must already exist when the script is enabled.
    void AddUpdate() override { JoinTickUpdate(*this); }
    void RemoveUpdate() override { LeaveTickUpdate(*this); }
    void TickUpdate() override;

    float weight() const { return weight_; }
    bool looking() const { return looking_; }

    static void Reflect(TypeBuilder<LookAtIKHandler>& t) {
        t.field("camera", &LookAtIKHandler::camera).field("viewAngle", &LookAtIKHandler::viewAngle);
    }

private:
    Ref<LookAtIK> lookAt_;
    bool looking_ = false;
    // The eased value, which trails looking_ by up to half a second.
    float weight_ = 0;
    Ref<Rigidbody> m_Rigidbody;
};

}  // namespace kh
