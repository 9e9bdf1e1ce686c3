// Registration of the world props.
#include "game/world/PropTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/TypeRegistrar.h"
#include "game/world/AnimationCurve.h"
#include "game/world/CarControl.h"
#include "game/world/CarDoors.h"
#include "game/world/CarPark.h"
#include "game/world/CityActivator.h"
#include "game/world/Curve.h"
#include "game/world/HouseLookAt.h"
#include "game/world/ImagAnimate.h"
#include "game/world/Move.h"
#include "game/world/MoveAnimals.h"
#include "game/world/OpenDoor.h"
#include "game/world/PickUpStuff.h"
#include "game/world/Rotator.h"

namespace kh {

// Tells the type registry about the humanoid bone names, the curve records and the prop scripts,
// so that scene data can refer to them. The records go in ahead of the scripts, as Rotator has an
// AnimationCurve field.
void PropTypes::Register(TypeRegistrar& r) {
    // Carried props name the bone they follow as the animator's humanoid map does.
    std::vector<std::pair<std::string, int>> bones;
    // Relies on the HumanBone values running from 0 up to Count without gaps, since each number is
    // cast straight to a bone.
    for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i)
        bones.emplace_back(HumanBoneName(static_cast<HumanBone>(i)), i);
    // The list is moved away here, so bones must not be read after this line.
    r.Enum<HumanBone>(std::move(bones));
    r.Record<CurveKey>();
    r.Record<AnimationCurve>();
    r.Add<Move, Script>();
    r.Add<MoveAnimals, Script>();
    r.Add<Rotator, Script>();
    r.Add<HouseLookAt, Script>();
    r.Add<CityActivator, Script>();
    r.Add<CarControl, Script>();
    r.Add<CarPark, Script>();
    r.Add<CarDoors, Script>();
    r.Add<Curve, Script>();
    r.Add<SpriteFlipAnimation, Script>();
    // The second type is the base, so SpriteFlipAnimation is added before the two scripts built on
    // it.
    r.Add<OpenDoor, SpriteFlipAnimation>();
    r.Add<ImagAnimate, SpriteFlipAnimation>();
    r.Add<PickUpStuff, Script>();
}

}  // namespace kh
