// The world scripts: cameras, focus, dialogue, cutscenes, the props and the sliding panel.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "game/world/CameraRigTypes.h"
#include "game/world/CityTypes.h"
#include "game/world/CutsceneTypes.h"
#include "game/world/DialogueTypes.h"
#include "game/world/FocusTypes.h"
#include "game/world/FollowerTypes.h"
#include "game/world/GuidanceTypes.h"
#include "game/world/PropTypes.h"

namespace kh {

struct WorldTypes {
    using Needs = TypeModules<CameraRigTypes, FocusTypes, GuidanceTypes, DialogueTypes, CutsceneTypes, PropTypes,
                              CityTypes, FollowerTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
