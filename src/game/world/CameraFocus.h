// A camera focus: hands the view to its own virtual camera for a while, optionally without the player's controls.
#pragma once
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class CameraFocus : public Script {
public:
    float FocusTimer = 5;  // seconds from the start event to the change to the end blend
    int Priority = 11;     // the focus camera's priority while it is in use
    CameraBlend BlendModeStart;
    CameraBlend BlendModeEnd;
    bool OffControls = true;
    bool OnControls = true;
    float StartDelay = 0;
    float StartEventDelay = 0;
    float EndEventDelay = 0;
    bool EndManually = false;  // only FocusEnd releases the camera
    Ref<VirtualCamera> VirtualCameraFocus;
    bool FollowPlayer = false;
    bool LookAtPlayer = false;
    bool DisableAtEnd = true;  // FocusEnd deactivates this object at its end
    EventList On_VirtualCameraFocus_Start;
    EventList On_VirtualCameraFocus_End;

    void OnCreate() override;

    void Focus();
    void FocusEnd();

    static void Reflect(TypeBuilder<CameraFocus>& t);

private:
    Routine FocusNumerator();
    Routine EndManulayNumerator();

    void HandAnimatorToCameraManager();
    void SetBrainBlend(const CameraBlend& blend, const char* which);
    void UseFocusCamera();
    void ReleaseFocusCamera();
    void SetControls(bool hudFocus, bool canControl);
};

}  // namespace kh
