// The city's scene data names: the traffic and the sky of the environment switch.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "game/world/PropTypes.h"

namespace kh {

struct CityTypes {
    using Needs = TypeModules<PropTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
