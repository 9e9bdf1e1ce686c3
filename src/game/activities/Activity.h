// One story level: places and dresses the player, lists its tasks, and completes when all are done.
#pragma once
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/core/PlayerCloth.h"

namespace kh {

// Declares the level script: scene-set fields say where things go and what is listed, operations
// drive the level, and private state tracks its completion.
class Task;
class UIManager;
class GameManager;

class Activity : public Script {
public:
    Ref<SceneObject> PlayerInitPosition;
    Ref<SceneObject> CarPos;
    Ref<SceneObject> PlayerPosOnComplete;
    Ref<SceneObject> CarOnComplete;
    // CheckerForTask needs every task present here to be complete.
    std::vector<Ref<Task>> Tasks;
    int Cash = 100;
    // When false, Init leaves the HUD's task list alone.
    bool InitTasks = true;
    bool LastLevel = false;
    // Also passed to PlayerControlsStatus, so it selects the control mode as well as the
    // passengers.
    bool IsDrive = false;
    bool CarBoy = false;
    bool CarGirl = false;
    bool CarMom = false;
    float OnInitDelayTimer = 0;
    float OnCompleteDelayTimer = 0;
    // Used by number as the index into the manager's PlayerClothes.
    PlayerCloth Cloth = PlayerCloth::Casual;
    EventList OnInit;
    EventList OnComplete;
    EventList OnFailed;

    void OnCreate() override;
    void OnEnable() override;

    void Init();
    void OnActivityInit();
    void InitializeTasksDetails();
    void CheckerForTask();
    // Waits, then calls the overload without arguments.
    void ActivityComplete(float delay);
    void ActivityComplete();
    void SkipActivity();
    void ActivityFailed();
    void SetPlayerPos(Ref<SceneObject> target);
    void KidsInCar();
    void KidsCarStatus(bool status);

    bool canComplete() const { return CanComplete; }

    static void Reflect(TypeBuilder<Activity>& t);

private:
    Routine OnInitRoutine(float delay);
    Routine CompletionRoutine(float delay);
    UIManager* Hud();
    void FinishPressed();

    // Result of the latest CheckerForTask, not a live answer.
    bool CanComplete = false;
    bool finishPressed_ = false;               // the finish button counts once
    [[maybe_unused]] bool InfoToggle = false;  // kept with the scene data; nothing reads it
    Ref<UIManager> UI;
    Ref<GameManager> gameManager;
};

}  // namespace kh
