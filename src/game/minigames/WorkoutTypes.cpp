// Registration of the exercise-zone, workout and tap-to-progress chore types.
#include "game/minigames/WorkoutTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/minigames/AnimationTap.h"
#include "game/minigames/ExerciseDetail.h"
#include "game/minigames/RepHandler.h"
#include "game/minigames/TapWorkOut.h"
#include "game/minigames/WorkOut.h"

namespace kh {

// Registers the TapType values by name, then a chain of tasks in which ExerciseDetail and WorkOut
// are added before the types that name them as base, and finally two plain scripts.
void WorkoutTypes::Register(TypeRegistrar& r) {
    r.Enum<TapType>({{"SingleTap", 0}, {"DoubleTap", 1}});
    r.Add<ExerciseDetail, Task>();
    r.Add<WorkOut, ExerciseDetail>();
    r.Add<TapWorkOut, WorkOut>();
    r.Add<RepHandler, Script>();
    r.Add<AnimationTap, Script>();
}

}  // namespace kh
