// Sets the camera brain's update timing from a scene event list.
#pragma once
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/world/CameraManager.h"

namespace kh {

class CameraUpdateChanger : public Script {
public:
    CameraUpdateMethod m_UpdateMethod = CameraUpdateMethod::Automatic;

    void ChangeCameraUpdateMode() {
        if (CameraManager* cameras = CameraManager::Instance(engine())) cameras->ChangeCameraUpdateMode(m_UpdateMethod);
        else log().Error("CameraUpdateChanger: no CameraManager in the scene");
    }
    // Kept for scenes that call it; it changes nothing.
    void ChangeUpdate(CameraUpdateMethod) {}

    static void Reflect(TypeBuilder<CameraUpdateChanger>& t) {
        t.field("m_UpdateMethod", &CameraUpdateChanger::m_UpdateMethod)
            .op("ChangeCameraUpdateMode", &CameraUpdateChanger::ChangeCameraUpdateMode)
            .op("ChangeUpdate", &CameraUpdateChanger::ChangeUpdate);
    }
};

}  // namespace kh
