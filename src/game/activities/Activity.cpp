// An activity's start, task list, completion check, completion, skip and failure.
#include "game/activities/Activity.h"

#include "engine/physics/CarMove.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/activities/Task.h"
#include "game/activities/UIManager.h"
#include "game/core/GameManager.h"

namespace kh {

// Runs one story level from switch-on to its end. Enabling the object calls Init, which places and
// dresses the player and lists the tasks, and OnInit follows after a delay. CheckerForTask then
// decides whether all tasks are done and arms the HUD's finish button. A press goes through
// FinishPressed and a timed routine to ActivityComplete, which tells the HUD and runs OnComplete.
// Skip and failure take a direct path without looking at the tasks. finishPressed_ ties the steps
// together: once it is set, later checks and presses do nothing.
void Activity::Reflect(TypeBuilder<Activity>& t) {
    t.field("PlayerInitPosition", &Activity::PlayerInitPosition)
        .field("CarPos", &Activity::CarPos)
        .field("PlayerPosOnComplete", &Activity::PlayerPosOnComplete)
        .field("CarOnComplete", &Activity::CarOnComplete)
        .field("Tasks", &Activity::Tasks)
        .field("Cash", &Activity::Cash)
        .field("InitTasks", &Activity::InitTasks)
        .field("LastLevel", &Activity::LastLevel)
        .field("IsDrive", &Activity::IsDrive)
        .field("CarBoy", &Activity::CarBoy)
        .field("CarGirl", &Activity::CarGirl)
        .field("CarMom", &Activity::CarMom)
        .field("OnInitDelayTimer", &Activity::OnInitDelayTimer)
        .field("OnCompleteDelayTimer", &Activity::OnCompleteDelayTimer)
        .field("Cloth", &Activity::Cloth)
        .field("OnInit", &Activity::OnInit)
        .field("OnComplete", &Activity::OnComplete)
        .field("OnFailed", &Activity::OnFailed)
        .op("Init", &Activity::Init)
        .op("OnActivityInit", &Activity::OnActivityInit)
        .op("InitializeTasksDetails", &Activity::InitializeTasksDetails)
        .op("CheckerForTask", &Activity::CheckerForTask)
        .op("ActivityComplete", static_cast<void (Activity::*)(float)>(&Activity::ActivityComplete))
        .op("ActivityComplete", static_cast<void (Activity::*)()>(&Activity::ActivityComplete))
        .op("SkipActivity", &Activity::SkipActivity)
        .op("ActivityFailed", &Activity::ActivityFailed)
        .op("SetPlayerPos", &Activity::SetPlayerPos)
        .op("KidsInCar", &Activity::KidsInCar)
        .op("KidsCarStatus", &Activity::KidsCarStatus);
}

// Only the activity the manager switches on should run its enable hook.
void Activity::OnCreate() { object().SetActive(false); }

// Init runs at once, and only OnInit waits for OnInitDelayTimer, so its listeners find the player
// placed and the tasks listed.
void Activity::OnEnable() {
    Init();
    StartRoutine(OnInitRoutine(OnInitDelayTimer));
}

// Looks the HUD up again whenever the kept reference is empty. The result can still be null, so
// callers test it.
UIManager* Activity::Hud() {
    if (!UI) UI = Ref<UIManager>(UIManager::Instance(engine()));
    return UI.get();
}

void Activity::Init() {
    UI = Ref<UIManager>(UIManager::Instance(engine()));
    GameManager* gm = GameManager::Instance(engine());
    gameManager = Ref<GameManager>(gm);
    if (gm && PlayerInitPosition) gm->SetPlayerPosition(PlayerInitPosition);
    if (gm && CarPos) gm->SetCarPosition(CarPos);
    if (InitTasks) InitializeTasksDetails();
    if (gm) {
        // All outfits go off first, so at most the one chosen below is left on.
        for (auto& clothRef : gm->PlayerClothes)
            if (SceneObject* clothObject = clothRef.get()) clothObject->SetActive(false);
        // A negative value turns into a huge size_t and fails the range test below, so one
        // comparison covers both ends. Night, registered as 1, picks PlayerClothes[1].
        const auto cloth = static_cast<size_t>(static_cast<int32_t>(Cloth));
        if (cloth < gm->PlayerClothes.size()) {
            if (SceneObject* clothObject = gm->PlayerClothes[cloth].get()) clothObject->SetActive(true);
        } else if (!gm->PlayerClothes.empty()) {
            // Reached only when outfits exist but the index is past them; the player then keeps
            // none switched on. An empty list passes silently.
            log().Error("Activity '" + object().name + "': no outfit " + std::to_string(cloth) + " in PlayerClothes");
        }
        // The three passenger flags matter only on a driving level; otherwise the car's passengers
        // are left as they were.
        if (IsDrive) gm->NPCCarStatus(CarBoy, CarGirl, CarMom);
        gm->PlayerControlsStatus(IsDrive);
        gm->LogAnalytic(object().name + " Activity Start");
    }
}

// Runs the delayed OnInit again without repeating the placement, outfit and task list that Init
// handles.
void Activity::OnActivityInit() { StartRoutine(OnInitRoutine(OnInitDelayTimer)); }

Routine Activity::OnInitRoutine(float delay) {
    co_await WaitSeconds{delay};
    OnInit.Invoke();
}

void Activity::InitializeTasksDetails() {
    UIManager* ui = Hud();
    if (!ui) {
        log().Error("Activity '" + object().name + "': no HUD to list the tasks on");
        return;
    }
    if (SceneObject* panel = ui->TaskPanel.get()) panel->SetActive(true);
    if (SceneObject* area = ui->TaskInfoArea.get()) {
        // A copy of the child list is walked, so destroying entries cannot disturb the iteration.
        const std::vector<SceneObject*> old = area->children();
        // Destroyed at once rather than later, so the old entries are gone before the tasks fill
        // in their info below.
        for (SceneObject* entry : old) engine().DestroyImmediate(entry);
    }
    for (auto& entry : Tasks)
        if (Task* task = entry.get()) task->InitilizeTaskInfo();
}

// Works the answer out afresh on each call, stopping at the first unfinished task. A missing task
// is reported and passed over: with three entries and one missing, the other two decide. An empty
// list counts as complete.
void Activity::CheckerForTask() {
    if (finishPressed_) return;  // the day is already ending
    CanComplete = true;
    for (auto& entry : Tasks) {
        Task* task = entry.get();
        if (!task) {
            log().Error("Activity '" + object().name + "': a task in Tasks is missing; it is not waited for");
            continue;
        }
        if (!task->TaskDetails.Complete()) {
            CanComplete = false;
            break;
        }
    }
    if (!CanComplete) return;
    GameManager* gm = GameManager::Instance(engine());
    if (gm && PlayerPosOnComplete) gm->SetPlayerPosition(PlayerPosOnComplete);
    if (CarOnComplete) {
        log().Info("dasgj");
        if (gm) {
            // The car's velocity is cleared before the move and its driving speed after it, so it
            // does not carry its motion to the new spot.
            SceneObject* car = gm->Car.get();
            if (car)
                if (Rigidbody* body = car->GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0));
            gm->SetCarPosition(CarOnComplete);
            if (car)
                if (CarMove* move = car->GetComponent<CarMove>()) move->SetCurrentSpeed(0);
        }
    }
    UIManager* ui = Hud();
    if (!ui) return;
    ui->Focus(true);
    if (Button* finish = ui->TaskPanelBtn.get()) {
        // The check can succeed several times before the press; clearing first keeps one listener
        // instead of stacking them.
        finish->onClick.RemoveAllListeners();
        // The button belongs to the HUD and may be clicked after this activity is gone, so the
        // listener holds a Ref and tests it before use.
        Ref<Activity> self(this);
        finish->onClick.AddListener([self] {
            if (Activity* a = self.get(); a && a->alive()) a->FinishPressed();
        });
    }
    ui->ShowFinishButton();
}

void Activity::FinishPressed() {
    if (finishPressed_) return;
    // Set before anything else, so a second press cannot start a second CompletionRoutine.
    finishPressed_ = true;
    if (UIManager* ui = Hud()) {
        if (Button* finish = ui->TaskPanelBtn.get()) finish->onClick.RemoveAllListeners();
        ui->FinishPressed();
    }
    StartRoutine(CompletionRoutine(2));
}

void Activity::ActivityComplete(float delay) { StartRoutine(CompletionRoutine(delay)); }

// The delay is a copy, so changing a field during the wait does not alter it.
Routine Activity::CompletionRoutine(float delay) {
    co_await WaitSeconds{delay};
    ActivityComplete();
}

// OnComplete runs last, after the HUD and analytics calls, and still runs when either is absent.
void Activity::ActivityComplete() {
    if (UIManager* ui = Hud()) ui->MissionComplete(Cash, LastLevel);
    if (GameManager* gm = GameManager::Instance(engine())) gm->LogAnalytic(object().name + " Activity Completed");
    OnComplete.Invoke();
}

// Gives the HUD the same Cash and LastLevel as a real completion; only the analytics text tells
// the two apart.
void Activity::SkipActivity() {
    if (UIManager* ui = Hud()) ui->MissionComplete(Cash, LastLevel);
    if (GameManager* gm = GameManager::Instance(engine()))
        gm->LogAnalytic(object().name + " Skip=> Activity Completed");
    OnComplete.Invoke();
}

void Activity::ActivityFailed() {
    if (UIManager* ui = Hud()) ui->MissionFailed();
    OnFailed.Invoke();
}

void Activity::SetPlayerPos(Ref<SceneObject> target) {
    if (GameManager* gm = GameManager::Instance(engine())) gm->SetPlayerPosition(target);
}

// Arguments follow Init's order of boy, girl, mom, so this seats both children without the mother.
void Activity::KidsInCar() {
    if (GameManager* gm = GameManager::Instance(engine())) gm->NPCCarStatus(true, true, false);
}

void Activity::KidsCarStatus(bool status) {
    if (GameManager* gm = GameManager::Instance(engine())) gm->NPCCarStatus(status, status, status);
}

}  // namespace kh
