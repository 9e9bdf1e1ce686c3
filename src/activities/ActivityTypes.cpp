// The story engine's types, as scene data names them.
#include "activities/ActivityTypes.h"

#include "activities/ActionTrigger.h"
#include "activities/Activity.h"
#include "activities/ActivityManager.h"
#include "activities/ButtonEventsAssign.h"
#include "activities/HumanoidBehavior.h"
#include "activities/Task.h"
#include "activities/TriggerEvents.h"
#include "activities/UIManager.h"

namespace kh {

// Enters the story engine's enums, records and scripts in a type registry under the names that
// scene data uses, unless that registry already holds them.
void RegisterActivityTypes(TypeRegistry& r) {
    // Activity stands for the whole group: the names are added together in one call, so finding
    // this one means a second pass would repeat them all.
    if (r.Find("Activity")) return;
    r.Enum<PlayerCloth>("PlayerCloth", {{"Casual", 0}, {"Night", 1}, {"Suited", 2}});
    r.Enum<ButtonSpriteType>("ButtonSpriteType", {{"None", 0}, {"Action", 1}, {"Brush", 2}, {"Eat", 3}});
    r.Add<UIManager, Script>("UIManager");
    r.Add<TriggerEvents, Script>("TriggerEvents");
    r.Record<TaskDetails>("TaskDetails");
    // The second type is the base, so Task follows TriggerEvents, which is added above.
    r.Add<Task, TriggerEvents>("Task");
    r.Add<ButtonEventsAssign, Script>("ButtonEventsAssign");
    r.Add<HumanoidBehavior, Script>("HumanoidBehavior");
    r.Add<ActionTrigger, Script>("ActionTrigger");
    r.Add<Activity, Script>("Activity");
    r.Record<ActivityDetails>("ActivityDetails");
    r.Add<ActivityManager, Script>("ActivityManager");
}

}  // namespace kh
