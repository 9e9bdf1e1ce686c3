// Every type the game offers to scene data, on top of the engine's, in the order they are installed.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "game/activities/ActivityTypes.h"
#include "game/activities/LevelSelectionTypes.h"
#include "game/activities/RelayTypes.h"
#include "game/ads/AdTypes.h"
#include "game/audio/SoundTypes.h"
#include "game/core/CoreTypes.h"
#include "game/core/SceneFlowTypes.h"
#include "game/minigames/learning/LearningTypes.h"
#include "game/minigames/learning/PuzzleTypes.h"
#include "game/minigames/learning/SelectionTypes.h"
#include "game/minigames/physical/RideTypes.h"
#include "game/minigames/physical/WorkoutTypes.h"
#include "game/shop/ShopTypes.h"
#include "game/world/WorldTypes.h"

namespace kh {

struct GameTypes {
    using Needs =
        TypeModules<CoreTypes, SoundTypes, ActivityTypes, RelayTypes, LevelSelectionTypes, SceneFlowTypes, WorldTypes,
                    AdTypes, WorkoutTypes, RideTypes, LearningTypes, SelectionTypes, PuzzleTypes, ShopTypes>;
    static void Register(TypeRegistrar&) {}  // its modules hold every type
};

// Installs the engine's and the game's types in the process-wide registry; call before any engine starts.
void UseGameTypes();

}  // namespace kh
