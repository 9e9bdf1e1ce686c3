// The learning mini-games' types: the sprite quizzes, their buttons and needle, the typed-answer quizzes.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"
#include "game/activities/ActivityTypes.h"

namespace kh {

struct LearningTypes {
    using Needs = TypeModules<EngineTypes, ActivityTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
