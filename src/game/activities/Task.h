// A task: a trigger zone under its activity that wires the action button and completes the task.
#pragma once
#include <string>

#include "engine/render/ParticleSystem.h"
#include "game/activities/TriggerEvents.h"

namespace kh {

// Declares the task zone and the record of its name, prerequisite, done flag and completion list.
// The record refers to Task before that class is defined, which works because it holds only a Ref
// to it.
class Task;
class Activity;
class UIManager;
class ButtonEventsAssign;

struct TaskDetails {
    std::string TaskName;
    Ref<Task> RequiredTask;
    bool complete = false;
    EventList OnComplete;

    bool Complete() const { return complete; }
    static void Reflect(TypeBuilder<TaskDetails>& t) {
        t.field("TaskName", &TaskDetails::TaskName)
            .field("RequiredTask", &TaskDetails::RequiredTask)
            .field("complete", &TaskDetails::complete)
            .field("OnComplete", &TaskDetails::OnComplete);
    }
};

class Task : public TriggerEvents {
public:
    std::string RequiredTaskDetail;
    // The member hides the type of the same name inside the class, hence the kh:: prefix;
    // UIManager and Activity below need it too.
    kh::TaskDetails TaskDetails;

    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void Checker();
    void CheckAlert();
    void TaskComplete();
    void InitilizeTaskInfo();

    SceneObject* entry() const { return CurrentTsk.get(); }

    static void Reflect(TypeBuilder<Task>& t);

protected:
    Ref<ParticleSystem> TriggerParticle;

private:
    Ref<SceneObject> CurrentTsk;
    Ref<kh::UIManager> UIManager;
    Ref<kh::Activity> Activity;
    // Looked up again on each entry, and empty before the first.
    Ref<ButtonEventsAssign> eventsAssign;
};

}  // namespace kh
