// Registration of the exercise-zone, workout and tap-to-progress chore types.
#include "game/minigames/physical/WorkoutTypes.h"

#include "engine/reflect/TypeRegistrar.h"
#include "game/minigames/physical/AnimationTap.h"
#include "game/minigames/physical/ExerciseDetail.h"
#include "game/minigames/physical/RepHandler.h"
#include "game/minigames/physical/TapWorkOut.h"
#include "game/minigames/physical/WorkOut.h"

namespace kh {

// Registers the tap enum and the workout scripts, adding each exercise class after the base it
// names: ExerciseDetail, then WorkOut, then TapWorkOut.
void WorkoutTypes::Register(TypeRegistrar& r) {
    // These numbers must match the values of TapType in TapWorkOut.h.
    r.Enum<TapType>({{"SingleTap", 0}, {"DoubleTap", 1}});
    r.Add<ExerciseDetail, Task>();
    r.Add<WorkOut, ExerciseDetail>();
    r.Add<TapWorkOut, WorkOut>();
    r.Add<RepHandler, Script>();
    r.Add<AnimationTap, Script>();
}

}  // namespace kh
