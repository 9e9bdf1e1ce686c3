// Registration of the activity, task, character-action and HUD types.
#include "game/activities/ActivityTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/activities/ActionTrigger.h"
#include "game/activities/Activity.h"
#include "game/activities/ActivityManager.h"
#include "game/activities/ButtonEventsAssign.h"
#include "game/activities/GameScreen.h"
#include "game/activities/HumanoidBehavior.h"
#include "game/activities/Task.h"
#include "game/activities/TriggerEvents.h"
#include "game/activities/UIManager.h"

namespace kh {

// Registers the enums, records and scripts of the story engine with the type registry, naming each
// script's base type.
void ActivityTypes::Register(TypeRegistrar& r) {
    // These numbers are also indexes into PlayerClothes, so renumbering them changes which outfit
    // is worn.
    r.Enum<PlayerCloth>({{"Casual", 0}, {"Night", 1}, {"Suited", 2}});
    // Must stay equal to the values in ButtonSpriteType.
    r.Enum<ButtonSpriteType>({{"None", 0}, {"Action", 1}, {"Brush", 2}, {"Eat", 3}});
    r.Add<UIManager, Script>();
    r.Add<GameScreen, Script>();
    r.Add<TriggerEvents, Script>();
    r.Record<TaskDetails>();
    // Task is registered with TriggerEvents as its base, which is added above.
    r.Add<Task, TriggerEvents>();
    r.Add<ButtonEventsAssign, Script>();
    r.Add<HumanoidBehavior, Script>();
    r.Add<ActionTrigger, Script>();
    r.Add<Activity, Script>();
    r.Record<ActivityDetails>();
    r.Add<ActivityManager, Script>();
}

}  // namespace kh
