// The story engine's types, as scene data names them.
#include "game/activities/ActivityTypes.h"

#include "game/activities/ActionTrigger.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/ButtonEventsAssign.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/activities/Task.h"
#include "game/activities/TriggerEvents.h"
#include "game/activities/UIManager.h"

namespace kh {

void RegisterActivityTypes(TypeRegistry& r) {
    if (r.Find("Activity")) return;
    r.Enum<PlayerCloth>("PlayerCloth", {{"Casual", 0}, {"Night", 1}, {"Suited", 2}});
    r.Enum<ButtonSpriteType>("ButtonSpriteType", {{"None", 0}, {"Action", 1}, {"Brush", 2}, {"Eat", 3}});
    r.Add<UIManager, Script>("UIManager");
    r.Add<TriggerEvents, Script>("TriggerEvents");
    r.Record<TaskDetails>("TaskDetails");
    r.Add<Task, TriggerEvents>("Task");
    r.Add<ButtonEventsAssign, Script>("ButtonEventsAssign");
    r.Add<HumanoidBehavior, Script>("HumanoidBehavior");
    r.Add<ActionTrigger, Script>("ActionTrigger");
    r.Add<Activity, Script>("Activity");
    r.Record<ActivityDetails>("ActivityDetails");
    r.Add<ActivityManager, Script>("ActivityManager");
}

}  // namespace kh
