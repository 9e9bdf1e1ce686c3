// Task zones: wiring the action button on entry, the required-task alert, and completion.
#include "game/activities/Task.h"

#include "engine/ui/RichText.h"
#include "game/activities/Activity.h"
#include "game/activities/ButtonEventsAssign.h"
#include "game/activities/UIManager.h"
#include "game/core/GameManager.h"

namespace kh {

// Carries a task from its HUD entry to its completion. InitilizeTaskInfo creates the entry that
// TaskComplete later ticks. Entering the zone runs the tag lists and has Checker wire the action
// button, either to the assigner's own click list or to an alert about the required task; leaving
// unwires it. TaskComplete marks the task done, shows the task panel, has the activity check its
// tasks, runs OnComplete and deactivates the object.
void Task::Reflect(TypeBuilder<Task>& t) {
    t.field("RequiredTaskDetail", &Task::RequiredTaskDetail)
        .field("TaskDetails", &Task::TaskDetails)
        .op("Checker", &Task::Checker)
        .op("CheckAlert", &Task::CheckAlert)
        .op("TaskComplete", &Task::TaskComplete)
        .op("InitilizeTaskInfo", &Task::InitilizeTaskInfo);
}

void Task::OnStart() {
    UIManager = Ref<kh::UIManager>(kh::UIManager::Instance(engine()));
    Activity = Ref<kh::Activity>(object().GetComponentInParent<kh::Activity>(true));
    TriggerParticle = Ref<ParticleSystem>(object().GetComponentInChildren<ParticleSystem>(true));
}

void Task::OnTriggerEnter(Collider& other) {
    // Fetched before Checker runs, because Checker works only through this handle.
    eventsAssign = Ref<ButtonEventsAssign>(object().GetComponent<ButtonEventsAssign>());
    TriggerEvents::OnTriggerEnter(other);
    Checker();  // whoever enters, whatever its tag
    if (ParticleSystem* particles = TriggerParticle.get()) particles->Stop();
}

void Task::OnTriggerExit(Collider& other) {
    TriggerEvents::OnTriggerExit(other);
    if (ButtonEventsAssign* assigner = eventsAssign.get()) assigner->CancelAssignEvents();
    if (ParticleSystem* particles = TriggerParticle.get()) particles->Play();
}

void Task::Checker() {
    ButtonEventsAssign* assigner = eventsAssign.get();
    // The handle is empty until something has entered the zone, so an earlier call from a scene
    // list does nothing.
    if (!assigner) return;
    Task* required = TaskDetails.RequiredTask.get();
    // A required task that is unset or destroyed counts as met, so it cannot block this one.
    if (!required || !required->alive() || required->TaskDetails.complete) {
        assigner->AssignEvents();
        return;
    }
    Ref<Task> self(this);
    assigner->AssignEvents([self] {
        if (Task* task = self.get()) task->CheckAlert();
    });
}

void Task::CheckAlert() {
    if (kh::UIManager* ui = kh::UIManager::Instance(engine())) ui->ActiveAlertPanel(RequiredTaskDetail);
}

void Task::TaskComplete() {
    // Set before the activity checks its tasks; Checker of a task that requires this one reads the
    // same flag.
    TaskDetails.complete = true;
    // The entry's "done" mark: first child of its second child. No entry (an unlisted activity),
    // nothing to tick.
    if (SceneObject* entry = CurrentTsk.get()) {
        SceneObject* second = entry->childCount() > 1 ? entry->GetChild(1) : nullptr;
        SceneObject* mark = second && second->childCount() > 0 ? second->GetChild(0) : nullptr;
        if (mark) mark->SetActive(true);
        else log().Error("Task '" + TaskDetails.TaskName + "': its HUD entry has no done mark");
    } else {
        log().Info("Task '" + TaskDetails.TaskName + "': no HUD entry to tick");
    }
    // Falls back to a lookup when OnStart has not filled the field, as this operation can be
    // called from scene lists; the activity below is handled the same way.
    kh::UIManager* ui = UIManager ? UIManager.get() : kh::UIManager::Instance(engine());
    if (ui)
        if (SceneObject* panel = ui->TaskPanel.get()) panel->SetActive(true);
    if (kh::Activity* owner = Activity ? Activity.get() : object().GetComponentInParent<kh::Activity>(true))
        owner->CheckerForTask();
    else log().Error("Task '" + TaskDetails.TaskName + "' is not under an activity");
    TaskDetails.OnComplete.Invoke();
    if (GameManager* gm = GameManager::Instance(engine())) gm->LogAnalytic(TaskDetails.TaskName);
    object().SetActive(false);
}

void Task::InitilizeTaskInfo() {
    kh::UIManager* ui = kh::UIManager::Instance(engine());
    SceneObject* templ = ui ? ui->TaskDetails.get() : nullptr;
    SceneObject* area = ui ? ui->TaskInfoArea.get() : nullptr;
    if (!templ || !area) {
        log().Error("Task '" + TaskDetails.TaskName + "': the HUD has no task entry template or list");
        return;
    }
    SceneObject* entry = engine().Instantiate(*templ, area);
    // Call this once per task: a second call adds another entry, and TaskComplete ticks only the
    // latest.
    CurrentTsk = Ref<SceneObject>(entry);
    if (RichText* label = entry->GetComponentInChildren<RichText>(true)) label->text = TaskDetails.TaskName;
}

}  // namespace kh
