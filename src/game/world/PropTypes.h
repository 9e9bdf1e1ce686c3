// The world props scene data names: moving and turning things, sprite flips, carried props, the car's input.
#pragma once
#include "engine/reflect/TypeModules.h"
#include "engine/types/EngineTypes.h"

namespace kh {

struct PropTypes {
    using Needs = TypeModules<EngineTypes>;
    static void Register(TypeRegistrar& r);
};

}  // namespace kh
