// The hub of a gameplay scene: initialisation and per-frame lists, and the shared world operations.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/UpdateOptimizer.h"

namespace kh {

class ControllerInputManager;

class GameManager : public Script {
public:
    static constexpr float kSeatFadeSpeed = 3;  // getting in or out fades back in over a third of a second
    // Invoked last in InitAllBehavior, after Mobile and Controller are set, so its listeners can
    // read both.
    m_InitAll m_InitAllBehavior;
    TickUpdate m_TickUpdate;
    FixedTickUpdate m_FixedTickUpdate;
    // Overwritten from the engine by InitAllBehavior, so a value set in scene data lasts only
    // until then.
    bool Mobile = false;
    Ref<Animator> Player;
    Ref<Animator> PlayerAvatar;
    Ref<SceneObject> Car;
    std::vector<Ref<SceneObject>> PlayerClothes;  // indexed by PlayerCloth
    std::vector<Ref<SceneObject>> CarNPCs;        // 0 the boy, 1 the girl, 2 the mother

    // Set on creation when empty, and found on demand.
    static GameManager* Instance(Engine& engine) { return FindOnDemand<GameManager>(engine); }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    void InitAllBehavior();
    void SetControlls(bool value);
    // True means driving. The previous state is read from which of Car and Player is active, not
    // from a stored flag, so repeating the current state sets the objects again but skips the door
    // and the fade.
    void PlayerControlsStatus(bool status);
    void SetPlayerPosition(Ref<SceneObject> target);
    void SetCarPosition(Ref<SceneObject> target);
    // A missing CarNPCs entry is logged and the remaining cars are still set.
    void NPCCarStatus(bool boy, bool girl, bool mother);
    void PlayerStatus(float time);
    void TimeScale(float time);
    void LogAnalytic(std::string line);
    void PauseAds();
    void RewardedAds();

    ControllerInputManager* controller() const;

    // Scene data refers to these quoted names, so renaming a C++ member must leave its string as
    // it is.
    static void Reflect(TypeBuilder<GameManager>& t) {
        t.field("Mobile", &GameManager::Mobile)
            .field("Player", &GameManager::Player)
            .field("PlayerAvatar", &GameManager::PlayerAvatar)
            .field("Car", &GameManager::Car)
            .field("PlayerClothes", &GameManager::PlayerClothes)
            .field("CarNPCs", &GameManager::CarNPCs)
            .op("InitAllBehavior", &GameManager::InitAllBehavior)
            .op("SetControlls", &GameManager::SetControlls)
            .op("PlayerControlsStatus", &GameManager::PlayerControlsStatus)
            .op("SetPlayerPosition", &GameManager::SetPlayerPosition)
            .op("SetCarPosition", &GameManager::SetCarPosition)
            .op("PlayerStatus", &GameManager::PlayerStatus)
            .op("TimeScale", &GameManager::TimeScale)
            .op("LogAnalytic", &GameManager::LogAnalytic)
            .op("PauseAds", &GameManager::PauseAds)
            .op("RewardedAds", &GameManager::RewardedAds);
    }

private:
    // Looks Player up again after the wait, because the object may be gone by then.
    Routine PlayerStatusRoutine(float time);
    // Looked up on Player's object by InitAllBehavior; null before that, or when Player is unset
    // or lacks the component.
    Ref<ControllerInputManager> Controller;
};

}  // namespace kh
