// A chore done on the spot by tapping: each tap lets the father's action animation run on for a moment
// and raises the target the HUD's progress bar slides toward; a full bar ends the chore.
#pragma once
#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Slider.h"
#include "game/activities/ButtonEventsAssign.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/world/CameraFocus.h"

namespace kh {

class UIManager;

class AnimationTap : public Script {
public:
    std::string ActionToPerform;  // the father's animator state that plays the chore
    Ref<SceneObject> PosForAction;
    std::string TaskSprite;  // shown in the HUD's TaskImage while the chore runs
    ButtonSpriteType spriteType = ButtonSpriteType::None;
    float ProgressValue = 0.5f;  // added to the target per tap
    float SlowDownTime = 0.3f;   // full-speed animation a tap buys, at most
    Ref<CameraFocus> cameraFocus;
    float progress = 0;
    Ref<HumanoidBehavior> Human;
    Ref<Animator> m_Anim;
    Ref<Slider> TaskSlider;
    bool Performing = false;
    EventList OnComplete;

    // Between taps the animation plays at this fraction of the game's speed.
    static constexpr float kHeldSpeed = 0.05f;
    // Wait between the bar filling and the speed going back to normal.
    static constexpr float kEndDelay = 0.1f;

    void OnDisable() override;

    float Progress() const { return progress; }
    void SetProgress(float value);

    void StartTask();
    void GetReferences();
    void GetInitialized();
    void SetAction();
    void Tap();
    void CheckTask();
    void TaskEnd();

    // Running: from StartTask until the bar is full. A chore that is not running takes no taps.
    bool running() const { return stage_ == Stage::Running; }

    static void Reflect(TypeBuilder<AnimationTap>& t);

private:
    enum class Stage : uint8_t { Idle, Running, Ending };

    Routine SlowDown();
    Routine ChangeSliderValue();
    Routine CheckTaskIenumerator(float time);

    void ListenToBar(Slider& bar);
    void StopListeningToBar();
    void FadeScreen();
    UIManager* Hud();

    Stage stage_ = Stage::Idle;
    RoutineHandle slide_;
    // The bar is shared by every chore: each listens only while its own runs.
    Ref<Slider> listenedBar_;
    uint64_t barListener_ = 0;
    int actionParam_ = Animator::StringToHash("Action");
};

}  // namespace kh
